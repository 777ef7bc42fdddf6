#include "editor/FittedText.h"

#include <algorithm>
#include <cmath>

namespace
{
// Wide enough that no line is ever wrapped.
constexpr float unwrappedWidth = 10000.0f;

struct Layout
{
    juce::GlyphArrangement glyphs;
    juce::Rectangle<float> ink; // as reckoned for placing: see fittedText
};

juce::Rectangle<float> inkOf(const juce::GlyphArrangement& glyphs)
{
    juce::Path path;
    glyphs.createPath(path);
    return path.getBounds();
}

Layout layOut(const juce::String& text, const juce::Font& font, juce::Justification justification)
{
    Layout layout;
    layout.glyphs.addJustifiedText(font, text, 0.0f, 0.0f, unwrappedWidth, justification.getOnlyHorizontalFlags());
    const juce::Rectangle<float> ink = inkOf(layout.glyphs);
    if (ink.isEmpty())
        return layout;

    // How high a "d" reaches over its baseline and how low a "p" hangs under it.
    juce::GlyphArrangement reference;
    reference.addLineOfText(font, "dp", 0.0f, 0.0f);
    const juce::Rectangle<float> referenceInk = inkOf(reference);

    const int last = layout.glyphs.getNumGlyphs() - 1;
    float lastBaseline = 0.0f;
    for (int i = last; i >= 0; --i)
    {
        if (!layout.glyphs.getGlyph(i).isWhitespace())
        {
            lastBaseline = layout.glyphs.getGlyph(i).getBaselineY();
            break;
        }
    }
    const float top = std::min(ink.getY(), referenceInk.getY());
    const float bottom = std::max(ink.getBottom(), lastBaseline + referenceInk.getBottom());
    layout.ink = { ink.getX(), top, ink.getWidth(), bottom - top };
    return layout;
}

// Whether a point lies inside a rounded rectangle (or on its edge).
bool isInside(juce::Point<float> p, juce::Rectangle<float> area, float radius)
{
    if (p.x < area.getX() || p.x > area.getRight() || p.y < area.getY() || p.y > area.getBottom())
        return false;
    const juce::Point<float> nearestCentre(juce::jlimit(area.getX() + radius, area.getRight() - radius, p.x),
                                           juce::jlimit(area.getY() + radius, area.getBottom() - radius, p.y));
    return p.getDistanceFrom(nearestCentre) <= radius + 0.001f;
}

bool fits(juce::Rectangle<float> ink, juce::Rectangle<float> area, float radius)
{
    return ink.getWidth() <= area.getWidth() && ink.getHeight() <= area.getHeight()
           && isInside(ink.getTopLeft(), area, radius) && isInside(ink.getTopRight(), area, radius)
           && isInside(ink.getBottomLeft(), area, radius) && isInside(ink.getBottomRight(), area, radius);
}

// Where the ink goes in the area, as the justification says.
juce::Rectangle<float> placed(juce::Rectangle<float> ink, juce::Rectangle<float> area, juce::Justification justification)
{
    float x = area.getCentreX() - ink.getWidth() / 2.0f;
    if (justification.testFlags(juce::Justification::left))
        x = area.getX();
    else if (justification.testFlags(juce::Justification::right))
        x = area.getRight() - ink.getWidth();

    float y = area.getCentreY() - ink.getHeight() / 2.0f;
    if (justification.testFlags(juce::Justification::top))
        y = area.getY();
    else if (justification.testFlags(juce::Justification::bottom))
        y = area.getBottom() - ink.getHeight();
    return ink.withPosition(x, y);
}
} // namespace

juce::GlyphArrangement fittedText(const juce::String& text, const juce::Font& font, juce::Rectangle<float> box,
                                  float cornerRadius, float margin, juce::Justification justification)
{
    const juce::Rectangle<float> area = box.reduced(margin);
    const float radius = juce::jlimit(0.0f, std::min(area.getWidth(), area.getHeight()) / 2.0f, cornerRadius - margin);
    if (area.isEmpty())
        return {};

    Layout layout = layOut(text, font, justification);
    if (layout.ink.isEmpty())
        return {};

    // The ink grows with the font's height: try the height that would just
    // fit the area's width and height, then a little smaller until the
    // rounded corners are clear too.
    const float shrink = std::min({ 1.0f, area.getWidth() / layout.ink.getWidth(), area.getHeight() / layout.ink.getHeight() });
    float height = font.getHeight() * shrink;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (height != font.getHeight())
            layout = layOut(text, font.withHeight(height), justification);
        if (fits(placed(layout.ink, area, justification), area, radius))
            break;
        height *= 0.98f;
    }

    const juce::Rectangle<float> target = placed(layout.ink, area, justification);
    layout.glyphs.moveRangeOfGlyphs(0, -1, target.getX() - layout.ink.getX(), target.getY() - layout.ink.getY());
    return std::move(layout.glyphs);
}
