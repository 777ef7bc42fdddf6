// Text set inside a box so that its ink never reaches the box's edge: the
// texts of the toggles and of the captions, in the serif face, which is wider
// than the face the editor's boxes were drawn for.
#pragma once

#include <juce_graphics/juce_graphics.h>

// The text's lines one below another (each placed across the box as the
// justification says), in the font or, when that does not fit, in the
// largest smaller size of its face that does: all ink at least margin inside
// the box, a rounded rectangle with corners of that radius. The ink is
// centred up and down (or put to the top or the bottom as the justification
// says), reckoned as if every line reached as high as a "d" and the last as
// low as a "p", so that texts in equal boxes share their baselines whatever
// letters they hold. A text with no ink gives no glyphs.
juce::GlyphArrangement fittedText(const juce::String& text, const juce::Font& font, juce::Rectangle<float> box,
                                  float cornerRadius, float margin, juce::Justification justification);
