// quelbar_images: draws the preset strip's icons and writes them as PNG files
// (8-bit RGBA) into a folder, the repository's resources/ by default:
//
//   build/tools/quelbar_images_artefacts/Release/quelbar_images [folder]
//
// The build does not run it: its output is kept in the repository.
#include "PresetImages.h"

#include <juce_core/juce_core.h>

#include <iostream>

int main(int argc, char* argv[])
{
    const juce::File folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])
                                       : juce::File(QUELBAR_RESOURCES_DIR);
    if (!folder.isDirectory())
    {
        std::cerr << "quelbar_images: no folder " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const juce::String& name : preset_images::fileNames())
    {
        const juce::Image image = preset_images::draw(name);
        const juce::File file = folder.getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, out))
        {
            std::cerr << "quelbar_images: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << ": " << image.getWidth() << " x " << image.getHeight() << "\n";
    }
    return 0;
}
