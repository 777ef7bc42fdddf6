// Rendered images written into the build tree for a person to look at: one
// PNG file with the images one above the other.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <initializer_list>

inline bool writeImagesOneAboveAnother(const juce::File& file, std::initializer_list<juce::Image> images)
{
    int width = 0;
    int height = 0;
    for (const juce::Image& image : images)
    {
        width = std::max(width, image.getWidth());
        height += image.getHeight();
    }

    juce::Image sheet(juce::Image::ARGB, std::max(width, 1), std::max(height, 1), true);
    {
        juce::Graphics g(sheet);
        int y = 0;
        for (const juce::Image& image : images)
        {
            g.drawImageAt(image, 0, y);
            y += image.getHeight();
        }
    }

    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(sheet, out);
}
