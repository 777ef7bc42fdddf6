// Numbers as the instrument shows them on its knobs and value texts.
#pragma once

#include <juce_core/juce_core.h>

// value in fixed-point notation with exactly `decimals` digits after the
// point (no point when decimals is 0; a negative count counts as 0): a full
// stop as the decimal separator whatever the locale, a leading minus sign for
// a negative value (also when its digits are all zero, as in "-0.00"), no
// digit grouping, never exponent notation, and the nearest number of that
// precision. Infinities and NaN come out as "inf", "-inf" and "nan".
juce::String formatFixed(double value, int decimals);
