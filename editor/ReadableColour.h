// Text and mark colours that stay readable: the contrast of two colours as
// the WCAG measure it, and the colour nearest to a text's or a mark's colour,
// in its own hue and saturation, that reaches a contrast on a background.
// Plain functions of colours; the look-and-feel, the editor and the preset
// strip use them wherever they draw a text or a mark on a colour they know.
#pragma once

#include <juce_graphics/juce_graphics.h>

// The least contrast a text of the instrument has against what it is drawn on.
constexpr double minimumTextContrast = 3.0;

// The least contrast of a mark (a graphic that shows what a control is or its
// state: a combo box's arrow, a knob's value, a switch's outline, an icon)
// against what it is drawn on.
constexpr double minimumMarkContrast = 3.0;

// A component's colour ID for the opaque colour it is drawn on, where its
// parent paints that colour under it: the look-and-feel and the captions make
// their texts (and the look-and-feel a switch's outline) readable on it, with
// whatever the component fills over it. A component without it draws its
// text and outline in their own colours as they stand.
constexpr int backdropColourId = 0x5172a0b1;

// The relative luminance of a colour's red, green and blue, linearised from
// sRGB: 0 for black, 1 for white. The alpha is not looked at.
double relativeLuminance(juce::Colour colour);

// (L1 + 0.05) / (L2 + 0.05) of the lighter L1 and the darker L2: 1 for equal
// luminances, 21 for black and white.
double contrastRatio(juce::Colour a, juce::Colour b);

// The text colour itself when its contrast on the (opaque) background reaches
// the minimum. Otherwise the colour of the same hue and saturation (HSL),
// lighter or darker, whichever lies nearer in lightness, that reaches it; as
// the lightness runs to white and to black, one of the two always does for a
// minimum up to 4.4. "Reaches" means with 3% to spare, so that the text's
// pixels reach the minimum as drawn: the smoothing of a glyph takes a shade
// off even some of its inner pixels. The text's alpha is kept; a fully transparent text,
// which shows nothing, comes back as it is.
juce::Colour readableOn(juce::Colour text, juce::Colour background, double minimum = minimumTextContrast);

// The same for a mark, whose alpha is part of its look (a combo box's arrow
// is drawn at 0.9): the mark colour itself when, drawn at its alpha over the
// opaque background, it reaches the minimum (with the same spare), else the
// colour of its hue and saturation, nearest in lightness, that does so drawn,
// with the same alpha. For an opaque mark it is readableOn. A mark too faint
// for any lightness to reach the minimum becomes white or black, whichever
// stands out more, at its alpha.
juce::Colour readableMarkOn(juce::Colour mark, juce::Colour background, double minimum = minimumMarkContrast);

// White or black, whichever has the greater contrast on the background.
juce::Colour blackOrWhiteOn(juce::Colour background);
