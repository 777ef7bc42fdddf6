// The instrument's serif typeface: DejaVu Serif, regular and bold, embedded in
// the module. Every caption, knob value, button and menu text is set in it, so
// the instrument looks the same on every machine whatever fonts are installed.
#pragma once

#include <juce_graphics/juce_graphics.h>

// A font of the embedded serif face of that height, bold or regular. The font
// carries the typeface itself, so no look-and-feel and no system font list is
// asked for it by name. Restyling it (setBold, setStyleFlags,
// withTypefaceStyle) would drop the typeface again: make another font with
// serifFont instead. Height and horizontal scale may be changed.
juce::Font serifFont(float height, bool bold = false);
