// The names of the instrument's colour themes, as the state's "Theme" holds
// them and the editor applies them.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace theme_names
{
inline constexpr std::array<std::string_view, 16> all = {
    "Light",     "Dark",        "Blue Light",   "Blue Dark",   "Red Light", "Red Dark",
    "Green Light", "Green Dark", "Purple Light", "Purple Dark", "Royal",     "Valdorian",
    "Nature",    "Evil",        "Track Light",  "Track Dark",
};

// Exact and case-sensitive.
inline bool isThemeName(std::string_view name)
{
    return std::find(all.begin(), all.end(), name) != all.end();
}
} // namespace theme_names
