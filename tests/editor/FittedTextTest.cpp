// Texts set to fit their boxes: the ink inside the box with the margin to
// spare, corners included; the font as given when that fits, else the
// largest smaller size that does (a size 2 % larger would not), never
// squeezed sideways; texts in equal boxes on one baseline.
#include "editor/FittedText.h"
#include "editor/SerifFont.h"

#include <gtest/gtest.h>

namespace
{
juce::Rectangle<float> inkOf(const juce::GlyphArrangement& glyphs)
{
    juce::Path path;
    glyphs.createPath(path);
    return path.getBounds();
}

// The height of the font the glyphs are set in.
float heightOf(juce::GlyphArrangement glyphs)
{
    return glyphs.getNumGlyphs() > 0 ? glyphs.getGlyph(0).getBounds().getHeight() : 0.0f;
}

// Whether every corner of the ink lies inside the rounded rectangle.
bool inside(juce::Rectangle<float> ink, juce::Rectangle<float> area, float radius)
{
    juce::Path shape;
    shape.addRoundedRectangle(area.expanded(0.001f), radius);
    return shape.contains(ink.getTopLeft()) && shape.contains(ink.getTopRight()) && shape.contains(ink.getBottomLeft())
           && shape.contains(ink.getBottomRight());
}
} // namespace

TEST(FittedText, TheInkStaysInsideTheBoxInTheLargestFontThatFits)
{
    const struct
    {
        const char* label;
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> box;
        float radius;
        float margin;
        bool keepsItsFont;
    } cases[] = {
        // A knob's caption: wider than its box in the serif face.
        { "LFO Amount", "LFO Amount", serifFont(30.0f), { 5.0f, 1.0f, 140.0f, 23.0f }, 0.0f, 0.0f, false },
        // The LFO sync toggle inside its outline (corner 10, 1.5 thick).
        { "LFO Speed", "LFO Speed", serifFont(30.0f), { 1.75f, 1.75f, 146.5f, 36.5f }, 9.25f, 2.0f, false },
        { "a tab", "OSC 1", serifFont(30.0f), { 1.9f, 1.9f, 159.2f, 56.2f }, 13.1f, 2.0f, true },
        { "lines", "C\nO\nM\nB\nO", serifFont(30.0f), { 2.8f, 2.8f, 114.4f, 169.4f }, 27.2f, 2.0f, true },
        { "lines too many", "A\nM\nO\nU\nN\nT", serifFont(30.0f), { 5.0f, 1.0f, 75.0f, 148.0f }, 0.0f, 0.0f, false },
        { "a title", "OSC 1", serifFont(55.0f, true), { 5.0f, 1.0f, 140.0f, 168.0f }, 0.0f, 0.0f, false },
        { "round corners", "Wide", serifFont(40.0f), { 0.0f, 0.0f, 100.0f, 40.0f }, 20.0f, 1.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const juce::Rectangle<float> area = c.box.reduced(c.margin);
        const float radius = std::max(0.0f, c.radius - c.margin);
        const juce::GlyphArrangement glyphs = fittedText(c.text, c.font, c.box, c.radius, c.margin, juce::Justification::centred);
        ASSERT_GT(glyphs.getNumGlyphs(), 0);
        const juce::Rectangle<float> ink = inkOf(glyphs);
        EXPECT_TRUE(inside(ink, area, radius)) << ink.toString() << " in " << area.toString();

        // As wide as the text set plainly in that font: not squeezed.
        const float height = heightOf(glyphs);
        juce::GlyphArrangement plain;
        plain.addJustifiedText(c.font.withHeight(height), c.text, 0.0f, 0.0f, 10000.0f, juce::Justification::centred);
        EXPECT_NEAR(ink.getWidth(), inkOf(plain).getWidth(), 0.01f);
        if (c.keepsItsFont)
        {
            EXPECT_EQ(height, c.font.getHeight());
            continue;
        }
        EXPECT_LT(height, c.font.getHeight());
        const juce::GlyphArrangement larger =
            fittedText(c.text, c.font.withHeight(height * 1.02f), c.box, c.radius, c.margin, juce::Justification::centred);
        EXPECT_LT(heightOf(larger), height * 1.02f) << "a larger font would have fitted";
    }

    EXPECT_EQ(fittedText("", serifFont(30.0f), { 0.0f, 0.0f, 100.0f, 40.0f }, 0.0f, 1.0f, juce::Justification::centred)
                  .getNumGlyphs(),
              0);
    EXPECT_EQ(fittedText("   ", serifFont(30.0f), { 0.0f, 0.0f, 100.0f, 40.0f }, 0.0f, 1.0f, juce::Justification::centred)
                  .getNumGlyphs(),
              0);
}

// Captions side by side in equal boxes stand on one baseline, with or
// without letters that hang below it.
TEST(FittedText, EqualBoxesShareTheirBaseline)
{
    const juce::Rectangle<float> box(5.0f, 1.0f, 140.0f, 23.0f);
    const auto baseline = [&box](const juce::String& text) {
        juce::GlyphArrangement glyphs = fittedText(text, serifFont(30.0f), box, 0.0f, 0.0f, juce::Justification::centred);
        return glyphs.getGlyph(0).getBaselineY();
    };
    EXPECT_FLOAT_EQ(baseline("Pitch"), baseline("Shape"));
    EXPECT_FLOAT_EQ(baseline("Pitch"), baseline("Volume"));
}
