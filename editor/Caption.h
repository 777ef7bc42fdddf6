// A caption or title of the editor: a label whose text always lies inside
// it, within the label's border (five design units at the sides and one at
// the top and the bottom, as a label places its text) and never less than
// one design unit from its edge, in its font or in the largest smaller size
// of that face that fits (fittedText), instead of being squeezed or cut off
// at the label's edge. Its text is readable on the colour its parent paints
// under it (backdropColourId, with the caption's own background over it),
// where the parent names that colour.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Caption : public juce::Label
{
public:
    Caption();

    void paint(juce::Graphics& g) override;

    // How far the text keeps from the caption's edge at least, in design units.
    static constexpr float margin = 1.0f;

private:
    // The text as last set, with what it was set for.
    juce::GlyphArrangement glyphs;
    juce::String laidOutText;
    juce::Font laidOutFont;
    juce::Rectangle<int> laidOutBounds;
    juce::Justification laidOutJustification { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Caption)
};
