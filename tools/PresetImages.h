// The preset strip's four icons, drawn from paths: white silhouettes on a
// transparent ground (the strip's buttons show only their alpha, in colours
// of their own). quelbar_images writes them as the PNG files in resources/;
// the strip's tests draw them again to check those files.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace preset_images
{
// "Save.png", "Load.png", "Init.png", "Folder.png".
juce::StringArray fileNames();

// The icon of that file name, or a null image for any other name.
juce::Image draw(const juce::String& fileName);
} // namespace preset_images
