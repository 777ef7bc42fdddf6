#include "PresetImages.h"

#include <vector>

namespace preset_images
{
namespace
{
const juce::Colour ink { 0xffffffff };

juce::Image canvas(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true); // cleared: transparent
}

// An open tray along the bottom of the 512-pixel square.
juce::Path tray()
{
    juce::Path outline;
    outline.startNewSubPath(72.0f, 300.0f);
    outline.lineTo(72.0f, 440.0f);
    outline.lineTo(440.0f, 440.0f);
    outline.lineTo(440.0f, 300.0f);

    juce::Path stroked;
    juce::PathStrokeType(44.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(stroked, outline);
    return stroked;
}

// A vertical arrow with its shaft from tailY to the head's base and its tip at tipY.
juce::Path arrow(float tailY, float tipY)
{
    const float direction = tipY > tailY ? 1.0f : -1.0f;
    const float headBase = tipY - direction * 130.0f;

    juce::Path shape;
    shape.addRectangle(232.0f, juce::jmin(tailY, headBase), 48.0f, std::abs(headBase - tailY));
    shape.addTriangle(136.0f, headBase, 376.0f, headBase, 256.0f, tipY);
    return shape;
}

juce::Image trayWithArrow(float tailY, float tipY)
{
    juce::Image image = canvas(512, 512);
    juce::Graphics g(image);
    g.setColour(ink);
    g.fillPath(tray());
    g.fillPath(arrow(tailY, tipY));
    return image;
}

// "INIT" from straight strokes, centred: no font is needed.
juce::Image initLetters()
{
    // Each stroke a line through its points, on letters 62 units high.
    const std::vector<std::vector<juce::Point<float>>> strokes {
        { { 0, 0 }, { 0, 62 } },                          // I
        { { 40, 62 }, { 40, 0 }, { 92, 62 }, { 92, 0 } }, // N
        { { 132, 0 }, { 132, 62 } },                      // I
        { { 166, 0 }, { 230, 0 } },                       // T
        { { 198, 0 }, { 198, 62 } },
    };
    juce::Path letters;
    for (const auto& stroke : strokes)
    {
        letters.startNewSubPath(stroke.front());
        for (size_t i = 1; i < stroke.size(); ++i)
            letters.lineTo(stroke[i]);
    }

    juce::Path stroked;
    juce::PathStrokeType(14.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::square)
        .createStrokedPath(stroked, letters);

    juce::Image image = canvas(294, 97);
    const juce::Rectangle<float> area = stroked.getBounds();
    stroked.applyTransform(juce::AffineTransform::translation(std::round(147.0f - area.getCentreX()),
                                                              std::round(48.5f - area.getCentreY())));
    juce::Graphics g(image);
    g.setColour(ink);
    g.fillPath(stroked);
    return image;
}

juce::Image folder()
{
    juce::Path shape;
    shape.addRoundedRectangle(56.0f, 100.0f, 184.0f, 80.0f, 24.0f);  // the tab
    shape.addRoundedRectangle(56.0f, 140.0f, 400.0f, 288.0f, 32.0f); // the body

    juce::Image image = canvas(512, 512);
    juce::Graphics g(image);
    g.setColour(ink);
    g.fillPath(shape);
    return image;
}
} // namespace

juce::StringArray fileNames()
{
    return { "Save.png", "Load.png", "Init.png", "Folder.png" };
}

juce::Image draw(const juce::String& fileName)
{
    if (fileName == "Save.png")
        return trayWithArrow(40.0f, 380.0f); // an arrow down into the tray
    if (fileName == "Load.png")
        return trayWithArrow(380.0f, 40.0f); // an arrow up out of it
    if (fileName == "Init.png")
        return initLetters();
    if (fileName == "Folder.png")
        return folder();
    return {};
}
} // namespace preset_images
