// What a preset file is called: the extension every preset carries and the
// wildcard that finds presets (the preset search and the file dialogs).
#pragma once

#include <juce_core/juce_core.h>

const juce::String presetExtension { ".tovk" };
const juce::String presetWildcard { "*.tovk" };
