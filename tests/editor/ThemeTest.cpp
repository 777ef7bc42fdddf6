// The colour themes: every theme's scheme as the framework's colour IDs see
// it and the cached colours, names that are not themes, the track styles;
// and the text colours readable on a theme's colours.
#include "editor/OtherLookAndFeel.h"
#include "editor/ReadableColour.h"
#include "processor/ThemeNames.h"

#include <gtest/gtest.h>

#include <vector>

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
static_assert(std::size(themeRows) == theme_names::all.size(), "a row for every theme");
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

TEST(ReadableText, ContrastIsTheWcagRatio)
{
    const juce::Colour white(0xffffffff), black(0xff000000), grey(0xff808080);
    EXPECT_NEAR(contrastRatio(white, black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(black, white), 21.0, 1e-9);
    EXPECT_DOUBLE_EQ(contrastRatio(grey, grey), 1.0);
    EXPECT_NEAR(relativeLuminance(grey), 0.21586, 1e-5); // 128/255 linearised
    EXPECT_NEAR(relativeLuminance(juce::Colour(0xff00ff00)), 0.7152, 1e-9);
    EXPECT_DOUBLE_EQ(relativeLuminance(juce::Colour(0x00ffffff)), 1.0) << "alpha is not looked at";
}

// A text colour that reaches 3:1 (with its 3% to spare) stays; one that does
// not becomes the colour of its own hue and saturation, lighter or darker,
// whichever is nearer in lightness, that reaches it. The nearest is found
// here by walking JUCE's own HSL lightness both ways from the text's.
TEST(ReadableText, AColourShortOfThreeTakesTheNearestOfItsHueThatReachesIt)
{
    struct Case
    {
        uint32 text, background;
        bool kept;
    };
    // clang-format off
    const Case cases[] = {
        {0xffffffff, 0xff006580, true},  // Light's white on its panels
        {0xff808080, 0xff171988, true},  // Blue Dark's grey captions on its panels
        {0xff000000, 0xff006580, true},  // Light's black menu items: 3.17
        {0xff808080, 0xff008000, false}, // Green Dark's grey captions on its panels: 1.30
        {0xff000000, 0xff555555, false}, // black on Track Dark's grey, 2.82: only lighter reaches
        {0xff323e44, 0xff851313, false}, // Red Dark's knob values on its amount knobs: 1.2
        {0xff006580, 0xff008000, false}, // Nature's: 1.3
        {0xff171988, 0xff000000, false}, // Blue Dark's titles on black: 1.5
        {0xffffff00, 0xffffffff, false}, // yellow on white: darker
        {0xff008000, 0xff002c00, false}, // 3.005, short of the spare
        {0x80808080, 0xff008000, false}, // a translucent text keeps its alpha
    };
    // clang-format on
    for (const Case& c : cases)
    {
        const juce::Colour text(c.text), background(c.background);
        SCOPED_TRACE(text.toDisplayString(true) + " on " + background.toDisplayString(false));
        const juce::Colour readable = readableOn(text, background, 3.0);
        EXPECT_EQ(readable == text, c.kept) << readable.toDisplayString(true);
        EXPECT_GE(contrastRatio(readable, background), 3.0 * 1.03);
        EXPECT_EQ(readable.getAlpha(), text.getAlpha());
        if (c.kept)
            continue;

        if (text.getSaturationHSL() > 0.0f)
        {
            EXPECT_NEAR(readable.getHue(), text.getHue(), 0.01);
            EXPECT_NEAR(readable.getSaturationHSL(), text.getSaturationHSL(), 0.05);
        }
        else
        {
            EXPECT_EQ(readable.getSaturationHSL(), 0.0f);
        }

        // The nearest lightness that reaches, on either side.
        const float from = text.getLightness();
        float nearest = 2.0f;
        for (int step = 1; step <= 1000 && nearest > 1.0f; ++step)
        {
            const float by = 0.001f * static_cast<float>(step);
            for (const float lightness : {from + by, from - by})
                if (lightness >= 0.0f && lightness <= 1.0f && nearest > 1.0f
                    && contrastRatio(text.withLightness(lightness), background) >= 3.0 * 1.03)
                    nearest = lightness;
        }
        EXPECT_NEAR(readable.getLightness(), nearest, 0.01);
    }

    EXPECT_EQ(readableOn(juce::Colour(0x00000000), juce::Colour(0xff000000)), juce::Colour(0x00000000))
        << "a transparent text shows nothing and stays so";
}

// Whatever the text and the background, the result reaches the minimum.
TEST(ReadableText, EveryPairReachesTheMinimum)
{
    std::vector<juce::Colour> colours;
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int b = 0; b <= 255; b += 51)
                colours.push_back(juce::Colour(static_cast<juce::uint8>(r), static_cast<juce::uint8>(g),
                                               static_cast<juce::uint8>(b)));
    int short_ = 0;
    for (const juce::Colour text : colours)
        for (const juce::Colour background : colours)
            short_ += contrastRatio(readableOn(text, background), background) < minimumTextContrast ? 1 : 0;
    EXPECT_EQ(short_, 0);
}

// A mark (a combo box's arrow at 0.9, a knob's value, a switch's outline)
// reaches the minimum as it is drawn, at its alpha over the background: kept
// where it does, else the nearest of its hue and saturation that does, its
// alpha kept. An opaque mark is a text's colour.
TEST(ReadableText, AMarkReachesTheMinimumAsDrawnAtItsAlpha)
{
    struct Case
    {
        uint32 mark, background;
        bool kept;
    };
    // clang-format off
    const Case cases[] = {
        {0xe6808080, 0xff006580, false}, // "Dark"'s grey arrow on its teal boxes
        {0xe6ffffff, 0xff00bfff, false}, // "Blue Light"'s white arrow on its blue boxes: darker
        {0xe6000000, 0xff006580, false}, // black: 3.17 opaque, 3.02 drawn at 0.9
        {0xe6ffffff, 0xff000000, true},
        {0xff808080, 0xff008000, false}, // opaque: as a text
        {0xffffffff, 0xff006580, true},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        const juce::Colour mark(c.mark), background(c.background);
        SCOPED_TRACE(mark.toDisplayString(true) + " on " + background.toDisplayString(false));
        const juce::Colour readable = readableMarkOn(mark, background);
        EXPECT_EQ(readable == mark, c.kept) << readable.toDisplayString(true);
        EXPECT_GE(contrastRatio(background.overlaidWith(readable), background), minimumMarkContrast * 1.03);
        EXPECT_EQ(readable.getAlpha(), mark.getAlpha());
        EXPECT_NEAR(readable.getSaturationHSL(), mark.getSaturationHSL(), 0.05);
        if (mark.getSaturationHSL() > 0.0f)
        {
            EXPECT_NEAR(readable.getHue(), mark.getHue(), 0.01);
        }
        if (mark.isOpaque())
        {
            EXPECT_EQ(readable, readableOn(mark, background));
        }
    }
    EXPECT_EQ(readableOn(juce::Colour(0xe6000000), juce::Colour(0xff006580)), juce::Colour(0xe6000000))
        << "a text's colour is measured as it is, without its alpha";
    EXPECT_EQ(readableMarkOn(juce::Colour(0x00000000), juce::Colour(0xff000000)), juce::Colour(0x00000000));
}
