// The serif font: the embedded DejaVu Serif faces, drawn with their own
// glyphs also where the machine has no fonts at all (CTest runs these tests a
// second time with the system's fonts hidden and QUELBAR_NO_SYSTEM_FONTS
// set), and the fonts the look-and-feel hands out.
#include "editor/OtherLookAndFeel.h"
#include "editor/SerifFont.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Pixels of a text drawn black on white that are not white.
int inkOf(const juce::Font& font, const juce::String& text)
{
    juce::Image image(juce::Image::RGB, 400, 80, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colours::black);
    g.setFont(font);
    g.drawText(text, image.getBounds(), juce::Justification::centred, false);

    int ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink += image.getPixelAt(x, y) != juce::Colours::white ? 1 : 0;
    return ink;
}

juce::String familyOf(const juce::Font& font)
{
    return font.getTypefacePtr()->getName();
}

// A font made here straight from an embedded file.
juce::Font embedded(const char* data, int size, float height)
{
    return juce::Font(juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size))).withHeight(height);
}
} // namespace

TEST(SerifFont, IsTheEmbeddedFaceWithItsOwnGlyphs)
{
    if (std::getenv("QUELBAR_NO_SYSTEM_FONTS") != nullptr)
    {
        ASSERT_FALSE(juce::Font::findAllTypefaceNames().contains("DejaVu Serif"))
            << "this run is meant to have no system fonts";
    }

    const juce::Font regular = serifFont(40.0f);
    const juce::Font bold = serifFont(40.0f, true);

    EXPECT_EQ(familyOf(regular), "DejaVu Serif");
    EXPECT_EQ(familyOf(bold), "DejaVu Serif");
    EXPECT_FALSE(regular.isBold());
    EXPECT_EQ(bold.getTypefacePtr()->getStyle(), "Bold");
    EXPECT_EQ(regular.getHeight(), 40.0f);

    // The glyphs are the embedded ones, not those of a stand-in face (a
    // system without the face may still offer another under its name).
    const juce::String text = "Quelbar: 0.25 Hz";
    EXPECT_FLOAT_EQ(regular.getStringWidthFloat(text),
                    embedded(BinaryData::DejaVuSerif_ttf, BinaryData::DejaVuSerif_ttfSize, 40.0f).getStringWidthFloat(text));
    EXPECT_FLOAT_EQ(bold.getStringWidthFloat(text),
                    embedded(BinaryData::DejaVuSerifBold_ttf, BinaryData::DejaVuSerifBold_ttfSize, 40.0f)
                        .getStringWidthFloat(text));

    EXPECT_GT(inkOf(regular, "Quelbar"), 300);
    EXPECT_GT(inkOf(bold, "Quelbar"), inkOf(regular, "Quelbar"));
    EXPECT_GT(bold.getStringWidthFloat("Quelbar"), regular.getStringWidthFloat("Quelbar"));

    // Height and width changes keep the face.
    EXPECT_EQ(familyOf(regular.withHeight(12.0f).withHorizontalScale(0.95f)), "DejaVu Serif");
    EXPECT_GT(inkOf(bold.withHeight(20.0f), "Quelbar"), 50);
}

// The look-and-feel's fonts: serif everywhere but in the combo boxes' font,
// which goes to the framework.
TEST(SerifFont, LookAndFeelFonts)
{
    OtherLookAndFeel lf;
    lf.applyTheme("Light");

    const juce::Font popup = lf.getPopupMenuFont();
    EXPECT_EQ(familyOf(popup), "DejaVu Serif");
    EXPECT_EQ(popup.getHeight(), 100.0f);
    EXPECT_FALSE(popup.isBold());

    juce::TextButton button("Save");
    const juce::Font buttonFont = lf.getTextButtonFont(button, 40);
    EXPECT_EQ(familyOf(buttonFont), "DejaVu Serif");
    EXPECT_FLOAT_EQ(buttonFont.getHeight(), 26.0f);

    juce::ComboBox box;
    box.setBounds(0, 0, 200, 40);
    const juce::Font boxFont = lf.getComboBoxFont(box);
    EXPECT_EQ(boxFont.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ(boxFont.getHeight(), 26.0f);

    juce::Label label;
    lf.positionComboBoxText(box, label);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(1, 1, 198, 38));
    EXPECT_EQ(familyOf(label.getFont()), "DejaVu Serif");
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 26.0f);
    EXPECT_FALSE(label.getFont().isBold());
}
