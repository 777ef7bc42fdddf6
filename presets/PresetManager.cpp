#include "presets/PresetManager.h"

#include "processor/TovkAudioProcessor.h"

#include <algorithm>

PresetManager::PresetManager(TovkAudioProcessor& processor)
{
    const juce::File root = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                                .getChildFile("Vostrelka")
                                .getChildFile(processor.getName())
                                .getChildFile("Presets");
    factoryFolder = root.getChildFile("Factory");
    const juce::File userFolder = root.getChildFile("User");

    userFolder.createDirectory();
    factoryFolder.createDirectory();

    currentFolder = factoryFolder.isDirectory() ? factoryFolder : userFolder;
    refreshPresetList();
}

void PresetManager::refreshPresetList()
{
    juce::Array<juce::File> files = currentFolder.findChildFiles(juce::File::findFiles, true, "*.tovk");
    files.removeIf([](const juce::File& file) { return file.getFileNameWithoutExtension() == "Init"; });
    std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFileNameWithoutExtension().compare(b.getFileNameWithoutExtension()) < 0;
    });

    presetPaths.clear();
    for (const juce::File& file : files)
        presetPaths.add(file.getFullPathName());
}

juce::String PresetManager::getPresetName(int index) const
{
    if (!juce::isPositiveAndBelow(index, presetPaths.size()))
        return {};
    return juce::File(presetPaths[index]).getFileNameWithoutExtension();
}
