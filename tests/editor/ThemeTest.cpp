// The colour themes: every theme's scheme as the framework's colour IDs see
// it and the cached colours, names that are not themes, the track styles.
#include "editor/OtherLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using juce::uint32;

uint32 argb(const OtherLookAndFeel& lf, int colourId)
{
    return lf.findColour(colourId).getARGB();
}

struct ThemeRow
{
    const char* name;
    uint32 windowBackground, widgetBackground, outline, defaultText, highlightedText, highlightedFill;
};

// clang-format off
const ThemeRow themeRows[] = {
    {"Light",        0xffffffff, 0xff006580, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
    {"Dark",         0xff808080, 0xff006580, 0xff808080, 0xff808080, 0xff808080, 0xff808080},
    {"Blue Light",   0xffffffff, 0xff00bfff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
    {"Blue Dark",    0xff808080, 0xff171988, 0xff808080, 0xff808080, 0xff808080, 0xff808080},
    {"Red Light",    0xffffffff, 0xffff0000, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
    {"Red Dark",     0xff000000, 0xff851313, 0xff000000, 0xff000000, 0xff323e44, 0xff323e44},
    {"Green Light",  0xffffffff, 0xff5f9ea0, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
    {"Green Dark",   0xff808080, 0xff008000, 0xff808080, 0xff808080, 0xff808080, 0xff808080},
    {"Purple Light", 0xffffffff, 0xff9370db, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
    {"Purple Dark",  0xff808080, 0xff663399, 0xff808080, 0xff808080, 0xff808080, 0xff808080},
    {"Royal",        0xff000000, 0xfff1ac12, 0xff851313, 0xff851313, 0xff851313, 0xff851313},
    {"Valdorian",    0xff006580, 0xffffffff, 0xff006580, 0xff006580, 0xff006580, 0xff006580},
    {"Nature",       0xff000000, 0xff008000, 0xff000000, 0xff000000, 0xff006580, 0xff006580},
    {"Evil",         0xff000000, 0xff851313, 0xff000000, 0xff000000, 0xff323e44, 0xff323e44},
    {"Track Light",  0xff808080, 0xffffffff, 0xff808080, 0xff000000, 0xff808080, 0xff808080},
    {"Track Dark",   0xff808080, 0xff555555, 0xff808080, 0xff000000, 0xff808080, 0xff808080},
};
// clang-format on
} // namespace

TEST(Themes, ConstructionLeavesTheCachedColoursEmpty)
{
    const OtherLookAndFeel lf;
    EXPECT_EQ(lf.knobFillColour.getARGB(), 0x00000000u);
    EXPECT_EQ(lf.menuBackgroundColour.getARGB(), 0x00000000u);
    EXPECT_EQ(lf.labelTextColour.getARGB(), 0x00000000u);
    EXPECT_EQ(lf.clearColour.getARGB(), 0x0042a2c8u);
    EXPECT_EQ(lf.trackColour.getARGB(), 0xff000000u);
    EXPECT_FALSE(lf.isTrackStyle);
    EXPECT_EQ(lf.toggleFontHeight, 30.0f);
}

// Each theme, applied after a different one, through the framework's colour
// IDs that the drawing uses (so a scheme with its colours in the wrong order
// shows) and through the cached colours.
TEST(Themes, EveryThemeInstallsItsScheme)
{
    OtherLookAndFeel lf;
    lf.trackColour = juce::Colour(0xff123456);
    for (const ThemeRow& row : themeRows)
    {
        SCOPED_TRACE(row.name);
        lf.applyTheme(juce::String(row.name) == "Royal" ? "Light" : "Royal");
        lf.applyTheme(row.name);

        const bool track = juce::String(row.name).startsWith("Track ");
        EXPECT_EQ(lf.isTrackStyle, track);
        EXPECT_EQ(lf.knobFillColour.getARGB(), track ? 0xff123456u : row.highlightedFill);
        EXPECT_EQ(lf.menuBackgroundColour.getARGB(), row.widgetBackground);
        EXPECT_EQ(lf.labelTextColour.getARGB(), row.defaultText);

        EXPECT_EQ(argb(lf, juce::ResizableWindow::backgroundColourId), row.windowBackground);
        EXPECT_EQ(argb(lf, juce::Slider::backgroundColourId), row.widgetBackground);
        EXPECT_EQ(argb(lf, juce::ComboBox::backgroundColourId), row.widgetBackground);
        EXPECT_EQ(argb(lf, juce::ComboBox::outlineColourId), row.outline);
        EXPECT_EQ(argb(lf, juce::ToggleButton::textColourId), row.defaultText);
        EXPECT_EQ(argb(lf, juce::PopupMenu::highlightedTextColourId), row.highlightedText);
        EXPECT_EQ(argb(lf, juce::Slider::rotarySliderFillColourId), row.highlightedFill);
        EXPECT_EQ(argb(lf, juce::PopupMenu::textColourId), 0xff000000u);
        EXPECT_EQ(argb(lf, juce::Slider::thumbColourId), 0x0042a2c8u) << "the knob thumb stays invisible";
    }
}

// A name must match exactly: anything else keeps the installed scheme, takes
// the knob fill from it and is no track style.
TEST(Themes, UnknownNamesKeepTheScheme)
{
    for (const char* name : {"light", "LIGHT", "", "Track", "Royal ", " Royal", "Track dark", "Evil\n"})
    {
        SCOPED_TRACE(juce::String("\"") + name + "\"");
        OtherLookAndFeel lf;
        lf.trackColour = juce::Colour(0xff123456);
        lf.applyTheme("Royal");
        lf.applyTheme(name);
        EXPECT_EQ(argb(lf, juce::Slider::backgroundColourId), 0xfff1ac12u);
        EXPECT_EQ(lf.menuBackgroundColour.getARGB(), 0xfff1ac12u);
        EXPECT_EQ(lf.labelTextColour.getARGB(), 0xff851313u);
        EXPECT_EQ(lf.knobFillColour.getARGB(), 0xff851313u);
        EXPECT_FALSE(lf.isTrackStyle);
    }
}

TEST(Themes, TrackStylesTakeTheTrackColour)
{
    OtherLookAndFeel lf;
    lf.applyTheme("Track Dark");
    EXPECT_EQ(lf.knobFillColour.getARGB(), 0xff000000u) << "the track colour is black until a host gives one";
    EXPECT_TRUE(lf.isTrackStyle);

    lf.trackColour = juce::Colour(0xffe07020);
    EXPECT_EQ(lf.knobFillColour.getARGB(), 0xff000000u) << "the knob fill follows at the next applyTheme";
    lf.applyTheme("Track Light");
    EXPECT_EQ(lf.knobFillColour.getARGB(), 0xffe07020u);
    EXPECT_EQ(lf.menuBackgroundColour.getARGB(), 0xffffffffu);

    // An unknown name after a track style keeps its scheme but not its fill.
    lf.applyTheme("Track");
    EXPECT_FALSE(lf.isTrackStyle);
    EXPECT_EQ(lf.knobFillColour.getARGB(), 0xff808080u);
    EXPECT_EQ(lf.menuBackgroundColour.getARGB(), 0xffffffffu);
}
