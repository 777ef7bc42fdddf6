// The colour themes the editor offers: thirteen everywhere, and the two track
// styles besides in hosts that report their track colours to the plug-in.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// True for the VST 3 plug-in in one of the hosts known to send the track
// colour: Ableton Live, Cubase and JUCE's own plug-in host. The hosts are
// named, not numbered: JUCE's numbering of host types changes between its
// versions.
bool hostShowsTrackStyles(juce::AudioProcessor::WrapperType wrapperType, juce::PluginHostType::HostType hostType);

// The theme selector's list, in its order: "Valdorian", "Light", "Dark", ...,
// "Purple Dark", then "Track Light" and "Track Dark" where the host shows
// track styles. The first entry stands in for a stored theme the list lacks.
juce::StringArray editorThemeNames(juce::AudioProcessor::WrapperType wrapperType,
                                   juce::PluginHostType::HostType hostType);
