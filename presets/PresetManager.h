// The preset library's manager, so far with what the processor uses of it:
// the preset folders under the user's documents folder and the list of preset
// files in the current folder.
#pragma once

#include <juce_core/juce_core.h>

class TovkAudioProcessor;

class PresetManager
{
public:
    // Sets up the folders <documents>/Vostrelka/<plug-in name>/Presets/Factory
    // and .../User (creating them when missing), starts in the Factory folder
    // (in User when Factory cannot be had) and lists its presets.
    explicit PresetManager(TovkAudioProcessor& processor);

    // Lists every preset file under the current folder and its sub-folders,
    // sorted by name; the Init preset is left out. A missing folder lists none.
    void refreshPresetList();

    // The file name without extension of list entry index; empty outside the list.
    juce::String getPresetName(int index) const;

    juce::File factoryFolder;
    juce::File currentFolder;
    juce::StringArray presetPaths; // full paths, in list order
};
