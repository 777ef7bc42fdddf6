#include "editor/ReadableColour.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
constexpr double contrastSpare = 1.03;

double linear(juce::uint8 channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Hsl
{
    double hue, saturation, lightness; // hue in turns, 0 to 1
};

Hsl hslOf(juce::Colour colour)
{
    const double r = colour.getRed() / 255.0;
    const double g = colour.getGreen() / 255.0;
    const double b = colour.getBlue() / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double lightness = (high + low) / 2.0;
    const double span = high - low;
    if (span <= 0.0)
        return {0.0, 0.0, lightness};

    const double saturation = span / (1.0 - std::abs(2.0 * lightness - 1.0));
    double hue = 0.0;
    if (high == r)
        hue = std::fmod((g - b) / span + 6.0, 6.0);
    else if (high == g)
        hue = (b - r) / span + 2.0;
    else
        hue = (r - g) / span + 4.0;
    return {hue / 6.0, std::min(saturation, 1.0), lightness};
}

juce::Colour colourOf(const Hsl& hsl, juce::uint8 alpha)
{
    const double chroma = (1.0 - std::abs(2.0 * hsl.lightness - 1.0)) * hsl.saturation;
    const double sector = hsl.hue * 6.0;
    const double x = chroma * (1.0 - std::abs(std::fmod(sector, 2.0) - 1.0));
    double r = 0.0, g = 0.0, b = 0.0;
    switch (static_cast<int>(sector) % 6)
    {
    case 0: r = chroma; g = x; break;
    case 1: r = x; g = chroma; break;
    case 2: g = chroma; b = x; break;
    case 3: g = x; b = chroma; break;
    case 4: r = x; b = chroma; break;
    default: r = chroma; b = x; break;
    }
    const double m = hsl.lightness - chroma / 2.0;
    const auto channel = [m](double c) {
        return static_cast<juce::uint8>(std::lround(std::clamp(c + m, 0.0, 1.0) * 255.0));
    };
    return juce::Colour(channel(r), channel(g), channel(b), alpha);
}

// The contrast of a colour as it shows on a background.
using ContrastOn = double (*)(juce::Colour colour, juce::Colour background);

double contrastAsIs(juce::Colour colour, juce::Colour background)
{
    return contrastRatio(colour, background);
}

double contrastAsDrawn(juce::Colour colour, juce::Colour background)
{
    return contrastRatio(background.overlaidWith(colour), background);
}

// The lightness between from and to (either order) nearest to from at which
// the colour reaches the contrast, found by halving; none when even the far
// end does not reach it. The luminance grows with the lightness, also drawn
// over a background, so the contrast on one background changes monotonically
// on either side of it.
std::optional<Hsl> nearestReaching(Hsl from, double to, juce::Colour background, double minimum, juce::uint8 alpha,
                                   ContrastOn contrastOn)
{
    Hsl far = from;
    far.lightness = to;
    if (contrastOn(colourOf(far, alpha), background) < minimum)
        return std::nullopt;

    double near = from.lightness; // does not reach
    double reaching = to;
    for (int i = 0; i < 40; ++i)
    {
        Hsl middle = from;
        middle.lightness = (near + reaching) / 2.0;
        if (contrastOn(colourOf(middle, alpha), background) >= minimum)
            reaching = middle.lightness;
        else
            near = middle.lightness;
    }
    far.lightness = reaching;
    return far;
}

// The colour itself when it reaches the minimum (with the spare) on the
// background, else the nearest of its hue and saturation that does, else
// white or black, whichever reaches more; its alpha kept.
juce::Colour nearestOfHue(juce::Colour colour, juce::Colour background, double minimum, ContrastOn contrastOn)
{
    const double aim = minimum * contrastSpare;
    if (colour.getAlpha() == 0 || contrastOn(colour, background) >= aim)
        return colour;

    const Hsl hsl = hslOf(colour);
    const auto lighter = nearestReaching(hsl, 1.0, background, aim, colour.getAlpha(), contrastOn);
    const auto darker = nearestReaching(hsl, 0.0, background, aim, colour.getAlpha(), contrastOn);
    if (lighter && (!darker || lighter->lightness - hsl.lightness <= hsl.lightness - darker->lightness))
        return colourOf(*lighter, colour.getAlpha());
    if (darker)
        return colourOf(*darker, colour.getAlpha());
    return blackOrWhiteOn(background).withAlpha(colour.getAlpha());
}
} // namespace

double relativeLuminance(juce::Colour colour)
{
    return 0.2126 * linear(colour.getRed()) + 0.7152 * linear(colour.getGreen()) + 0.0722 * linear(colour.getBlue());
}

double contrastRatio(juce::Colour a, juce::Colour b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

juce::Colour readableOn(juce::Colour text, juce::Colour background, double minimum)
{
    // The minimum is to hold as the text is drawn, and the smoothing of a
    // glyph blends even some of its inner pixels a shade toward what lies
    // under it: a colour passes, and a colour chosen here reaches, the
    // minimum with a little to spare.
    return nearestOfHue(text, background, minimum, contrastAsIs);
}

juce::Colour readableMarkOn(juce::Colour mark, juce::Colour background, double minimum)
{
    return nearestOfHue(mark, background, minimum, contrastAsDrawn);
}

juce::Colour blackOrWhiteOn(juce::Colour background)
{
    return contrastRatio(juce::Colours::white, background) >= contrastRatio(juce::Colours::black, background)
               ? juce::Colours::white
               : juce::Colours::black;
}
