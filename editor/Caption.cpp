/*
 * Paints a caption: while it is being edited, the plain label; otherwise its background, outline
 * and its text fitted inside the border. The fitted glyphs are kept in the laidOut fields and
 * rebuilt only when the text, font, size or justification changes, so most repaints reuse them.
 */
#include "editor/Caption.h"

#include "editor/FittedText.h"
#include "editor/ReadableColour.h"

#include <algorithm>

Caption::Caption() : juce::Label({}, {})
{
}

void Caption::paint(juce::Graphics& g)
{
    if (isBeingEdited())
    {
        // The label's own painting shows its editor while text is being typed.
        juce::Label::paint(g);
        return;
    }

    g.fillAll(findColour(backgroundColourId));
    g.setColour(findColour(outlineColourId));
    g.drawRect(getLocalBounds());

    const juce::String shownText = getText();
    const juce::Font shownFont = getFont();
    const juce::Rectangle<int> bounds = getLocalBounds();
    const juce::Justification placing = getJustificationType();
    // Any one of the four differing from the last layout redoes the fitting; otherwise the kept
    // glyphs are drawn as they are.
    if (shownText != laidOutText || shownFont != laidOutFont || bounds != laidOutBounds || placing != laidOutJustification)
    {
        // Inside the label's border, as a label places its text, and at
        // least the margin from its edge.
        const juce::BorderSize<int> sides = getBorderSize();
        // Each side keeps the larger of its border and the margin, e.g. a left border of 5 trims 5
        // and a border of 0 trims 1.
        const auto inset = [](int side) { return std::max(static_cast<float>(side), margin); };
        const juce::Rectangle<float> area = bounds.toFloat()
                                                .withTrimmedLeft(inset(sides.getLeft()))
                                                .withTrimmedRight(inset(sides.getRight()))
                                                .withTrimmedTop(inset(sides.getTop()))
                                                .withTrimmedBottom(inset(sides.getBottom()));
        // The margin is already trimmed off the area, so fittedText gets no further margin and
        // square corners.
        glyphs = fittedText(shownText, shownFont, area, 0.0f, 0.0f, placing);
        laidOutText = shownText;
        laidOutFont = shownFont;
        laidOutBounds = bounds;
        laidOutJustification = placing;
    }

    juce::Colour textColour = findColour(textColourId);
    if (isColourSpecified(backdropColourId))
        textColour = readableOn(textColour, findColour(backdropColourId).overlaidWith(findColour(backgroundColourId)));
    g.setColour(textColour.withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
    glyphs.draw(g);
}
