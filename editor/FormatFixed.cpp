/*
 * Formats a number with a string stream in fixed notation.
 */
#include "editor/FormatFixed.h"

#include <iomanip>
#include <locale>
#include <sstream>

juce::String formatFixed(double value, int decimals)
{
    std::ostringstream text;
    // The classic locale gives a full stop and no digit grouping.
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(decimals > 0 ? decimals : 0) << value;
    return juce::String(text.str());
}
