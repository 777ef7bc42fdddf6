/*
 * Builds the theme selector's names: thirteen fixed themes, with the two track styles added only
 * for the VST 3 plug-in in one of a listed set of hosts.
 */
#include "editor/EditorThemes.h"

#include <algorithm>
#include <iterator>

bool hostShowsTrackStyles(juce::AudioProcessor::WrapperType wrapperType, juce::PluginHostType::HostType hostType)
{
    // Any other wrapper gets no track styles, whatever the host.
    if (wrapperType != juce::AudioProcessor::wrapperType_VST3)
        return false;

    using Host = juce::PluginHostType;
    // Twenty host types; a host not in this list, including an unknown one, gets no track styles.
    constexpr Host::HostType trackColourHosts[] = {
        Host::AbletonLive6, Host::AbletonLive7, Host::AbletonLive8, Host::AbletonLive9, Host::AbletonLive10,
        Host::AbletonLive11, // older JUCE versions reported Live 11 as AbletonLiveGeneric
        Host::AbletonLiveGeneric, Host::JUCEPluginHost, Host::SteinbergCubase4, Host::SteinbergCubase5,
        Host::SteinbergCubase5Bridged, Host::SteinbergCubase6, Host::SteinbergCubase7, Host::SteinbergCubase8,
        Host::SteinbergCubase8_5, Host::SteinbergCubase9, Host::SteinbergCubase9_5, Host::SteinbergCubase10,
        Host::SteinbergCubase10_5, Host::SteinbergCubaseGeneric};
    return std::find(std::begin(trackColourHosts), std::end(trackColourHosts), hostType)
           != std::end(trackColourHosts);
}

juce::StringArray editorThemeNames(juce::AudioProcessor::WrapperType wrapperType,
                                   juce::PluginHostType::HostType hostType)
{
    // The order is the selector's order, and the first name stands in for a stored theme that is
    // missing from the list.
    juce::StringArray names{"Valdorian",    "Light",     "Dark",       "Blue Light", "Blue Dark",
                            "Nature",       "Green Light", "Green Dark", "Red Light",  "Red Dark",
                            "Royal",        "Purple Light", "Purple Dark"};
    if (hostShowsTrackStyles(wrapperType, hostType))
        names.addArray({"Track Light", "Track Dark"});
    return names;
}
