// Pixel probes of rendered images: a colour within a small tolerance, so that
// smoothing at the edges of shapes does not decide a test.
#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

inline bool isNear(juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    return std::abs(actual.getRed() - expected.getRed()) <= tolerance
           && std::abs(actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs(actual.getBlue() - expected.getBlue()) <= tolerance;
}

inline ::testing::AssertionResult colourAt(const juce::Image& image, juce::Point<int> p, juce::Colour expected)
{
    const juce::Colour actual = image.getPixelAt(p.x, p.y);
    if (isNear(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << p.toString() << " is " << actual.toDisplayString(true)
                                         << ", expected " << expected.toDisplayString(true);
}
