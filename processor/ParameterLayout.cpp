/*
 * Holds the table of host parameters and turns it into the framework's parameter layout. Each
 * entry is built by real() or choice(). createParameterLayout walks the table and uses each
 * entry's item list tag to add either a float parameter over a NormalisableRange or a choice
 * parameter whose items are generated here. The tempo fractions feed three of the item lists, so
 * inserting, removing or reordering one shifts the index that every saved synced or loop choice
 * refers to.
 */
#include "processor/ParameterLayout.h"

#include "processor/TovkAudioProcessor.h"

namespace
{
// A float entry. The tag none is what sends it down the float branch in createParameterLayout. The
// default is a plain value in the parameter's own units. Skew goes to NormalisableRange, where a
// value below 1 gives the low end more of the control's travel and a value above 1 gives the high
// end more.
constexpr HostParameter real(const char* id, const char* name, float start, float end, float interval, float skew,
                             float defaultValue, const char* label)
{
    return { id, name, ItemList::none, start, end, interval, skew, defaultValue, label };
}

// A choice entry. The range and interval are zeroed and skew is left at 1 because the choice
// branch reads only the items and defaultValue. defaultValue holds the default item's index as a
// float, and that branch casts it back to int.
constexpr HostParameter choice(const char* id, const char* name, ItemList items, int defaultItem)
{
    return { id, name, items, 0.0f, 0.0f, 0.0f, 1.0f, static_cast<float>(defaultItem), "" };
}

// The bar fractions of the tempo-synced choices, longest first.
constexpr const char* tempoFractions[] = { "2", "1", "5/6", "3/4", "2/3", "1/2", "1/3", "1/4", "1/6", "1/8", "1/12", "1/16" };

// Gives the first word followed by all twelve fractions, 13 items in all. For "Key", index 0 is
// "Key", index 1 is "2" and index 12 is "1/16"; for "Free", index 0 is "Free".
juce::StringArray withFractions(const char* first)
{
    juce::StringArray items(first);
    for (const char* fraction : tempoFractions)
        items.add(fraction);
    return items;
}

// "Free", "Sync", then a loop over every fraction from one bar down.
juce::StringArray loopItems()
{
    // Starting at begin + 1 skips "2", so the list holds 2 + 11 = 13 items. Index 2 is "Loop 1"
    // and index 12 is "Loop 1/16".
    juce::StringArray items("Free", "Sync");
    for (auto fraction = std::begin(tempoFractions) + 1; fraction != std::end(tempoFractions); ++fraction)
        items.add("Loop " + juce::String(*fraction));
    return items;
}

// 16 items: index 0 is "mono" and index n is n + 1 voices, ending with index 15 for "16 voices".
juce::StringArray voiceItems()
{
    juce::StringArray items("mono");
    for (int voices = 2; voices <= 16; ++voices)
        items.add(juce::String(voices) + " voices");
    return items;
}
} // namespace

// Each line is one entry, and real() takes id, name, start, end, interval, skew, default and label
// in that order. On the volume rows (-70..6 dB, skew 3), half the control's travel lands at -70 +
// 76 * 0.5^(1/3), about -9.7 dB. On the cutoff rows (30..22000 Hz, skew 0.333333), it lands at 30
// + 21970 * 0.5^3, about 2776 Hz. The speed sync choices default to index 1, the "2" item of the
// lfoSync list, and OSC 2 and OSC 3 volumes start at the bottom of their range.
const std::array<HostParameter, hostParameterCount> hostParameters = { {
    real("AADetune", "OSC 1 Detune", 0, 1, 0.001f, 0.666666f, 0, " st"),
    real("AAGlide", "OSC 1 Glide", 0, 1000, 0.01f, 1, 0, " ms"),
    choice("AAGlideSync", "OSC 1 Glide (synced)", ItemList::glideSync, 0),
    choice("AALegato", "OSC 1 Legato", ItemList::freeLegato, 0),
    real("DetuneB", "OSC 2 Detune", 0, 1, 0.001f, 0.666666f, 0, " st"),
    real("GlideB", "OSC 2 Glide", 0, 1000, 0.01f, 1, 0, " ms"),
    choice("GlideSyncB", "OSC 2 Glide (synced)", ItemList::glideSync, 0),
    choice("LegatoB", "OSC 2 Legato", ItemList::freeLegato, 0),
    real("DetuneC", "OSC 3 Detune", 0, 1, 0.001f, 0.666666f, 0, " st"),
    real("GlideC", "OSC 3 Glide", 0, 1000, 0.01f, 1, 0, " ms"),
    choice("GlideSyncC", "OSC 3 Glide (synced)", ItemList::glideSync, 0),
    choice("LegatoC", "OSC 3 Legato", ItemList::freeLegato, 0),
    real("AAOscApitch", "OSC 1 Pitch", -24, 24, 1, 1, 0, " st"),
    real("AAOscAfine", "OSC 1 Fine", -1, 1, 0.01f, 1, 0, " st"),
    real("AAOscAwidth", "OSC 1 With", 0, 1, 0.01f, 1, 0, ""),
    real("AAOscApulse", "OSC 1 Pulse", 0, 100, 0.01f, 1, 0, " %"),
    real("AAOscAamount", "OSC 1 Amount", 0, 100, 1, 1, 0, " %"),
    real("AAOscAspeed", "OSC 1 Speed", 0.1f, 20, 0.01f, 1, 0, "Hz"),
    choice("AAOscAspeedSync", "OSC 1 Speed Sync", ItemList::lfoSync, 1),
    choice("AAOscASync", "OSC 1 LFO Sync", ItemList::freeSync, 0),
    real("AAOscAlfoShape", "OSC 1 LFO", 0, 1, 0.01f, 1, 0, " %"),
    real("AAOscAvol", "OSC 1 Vol", -70, 6, 0.001f, 3, 0, " db"),
    real("OscApan", "OSC 1 Pan", -1, 1, 0.01f, 1, 0, ""),
    real("OscBpitch", "OSC 2 Pitch", -24, 24, 1, 1, 0, " st"),
    real("OscBfine", "OSC 2 Fine", -1, 1, 0.01f, 1, 0, " st"),
    real("OscBwidth", "OSC 2 With", 0, 1, 0.01f, 1, 0, ""),
    real("OscBpulse", "OSC 2 Pulse", 0, 100, 0.01f, 1, 0, " %"),
    real("OscBamount", "OSC 2 Amount", 0, 100, 1, 1, 0, " %"),
    real("OscBspeed", "OSC 2 Speed", 0.1f, 20, 0.01f, 1, 0, "Hz"),
    choice("OscBspeedSync", "OSC 2 Speed Sync", ItemList::lfoSync, 1),
    choice("OscBSync", "OSC 2 LFO Sync", ItemList::freeSync, 0),
    real("OscBlfoShape", "OSC 2 LFO", 0, 1, 0.01f, 1, 0, " %"),
    real("OscBvol", "OSC 2 Vol", -70, 6, 0.001f, 3, -70, " db"),
    real("OscBpan", "OSC 2 Pan", -1, 1, 0.01f, 1, 0, ""),
    real("OscCpitch", "OSC 3 Pitch", -24, 24, 1, 1, 0, " st"),
    real("OscCfine", "OSC 3 Fine", -1, 1, 0.01f, 1, 0, " st"),
    real("OscCwidth", "OSC 3 With", 0, 1, 0.01f, 1, 0, ""),
    real("OscCpulse", "OSC 3 Pulse", 0, 100, 0.01f, 1, 0, " %"),
    real("OscCamount", "OSC 3 Amount", 0, 100, 1, 1, 0, " %"),
    real("OscCspeed", "OSC 3 Speed", 0.1f, 20, 0.01f, 1, 0, "Hz"),
    choice("OscCspeedSync", "OSC 3 Speed Sync", ItemList::lfoSync, 1),
    choice("OscCSync", "OSC 3 LFO Sync", ItemList::freeSync, 0),
    real("OscClfoShape", "OSC 3 LFO", 0, 1, 0.01f, 1, 0, " %"),
    real("OscCvol", "OSC 3 Vol", -70, 6, 0.001f, 3, -70, " db"),
    real("OscCpan", "OSC 3 Pan", -1, 1, 0.01f, 1, 0, ""),
    real("AACutoff", "Filter Cutoff", 30, 22000, 1, 0.333333f, 22000, " Hz"),
    real("AARes", "Filter Res.", 0, 1, 0.01f, 1, 0, ""),
    real("AASlope", "Filter Character", 12, 24, 0.01f, 1, 12, " db"),
    real("AAKey", "Filter Key", 0, 100, 0.01f, 1, 0, " %"),
    real("AAHighpass", "Filter HP", 30, 22000, 1, 0.333333f, 30, " Hz"),
    choice("AACombo", "Filter Combo", ItemList::offOn, 0),
    real("AAFilterAttack", "Filter Attack", 5, 1000, 0.01f, 1, 5, " ms"),
    real("AAFilterDecay", "Filter Decay", 5, 1000, 0.01f, 1, 250, " ms"),
    real("AAFilterSustain", "Filter Sustain", 0, 1, 0.01f, 1, 0.5f, ""),
    real("AAFilterRelease", "Filter Release", 5, 1000, 0.01f, 1, 250, " ms"),
    choice("AAFilterLoop", "Filter Env Loop", ItemList::loop, 0),
    real("AAFilterAmount", "Filter Env Amount", -100, 100, 0.01f, 1, 0, " %"),
    real("AAAmpAttack", "Amp Attack", 5, 1000, 0.01f, 1, 5, " ms"),
    real("AAAmpDecay", "Amp Decay", 5, 1000, 0.01f, 1, 250, " ms"),
    real("AAAmpSustain", "Amp Sustain", 0, 1, 0.01f, 1, 0.5f, ""),
    real("AAAmpRelease", "Amp Release", 5, 1000, 0.01f, 1, 250, " ms"),
    choice("AAAmpLoop", "Amp Env Loop", ItemList::loop, 0),
    real("AAGain", "Amp Gain", -70, 12, 0.001f, 3, 0, " db"),
    choice("Drive", "Amp Drive", ItemList::offOn, 0),
    real("OscAvolAttack", "OSC 1 Vol Attack", 5, 1000, 0.01f, 1, 5, " ms"),
    real("OscAvolDecay", "OSC 1 Vol Decay", 5, 1000, 0.01f, 1, 250, " ms"),
    real("OscAvolSustain", "OSC 1 Vol Sustain", 0, 1, 0.01f, 1, 0.5f, ""),
    real("OscAvolRelease", "OSC 1 Vol Release", 5, 1000, 0.01f, 1, 250, " ms"),
    choice("OscAvolLoop", "OSC 1 Vol Env Loop", ItemList::loop, 0),
    real("OscAvolAmount", "OSC 1 Vol Env Amount", -100, 100, 0.01f, 1, 0, " %"),
    real("OscApitchAttack", "OSC 1 Pitch Attack", 5, 1000, 0.01f, 1, 5, " ms"),
    real("OscApitchDecay", "OSC 1 Pitch Decay", 5, 1000, 0.01f, 1, 250, " ms"),
    real("OscApitchSustain", "OSC 1 Pitch Sustain", 0, 1, 0.01f, 1, 0.5f, ""),
    real("OscApitchRelease", "OSC 1 Pitch Release", 5, 1000, 0.01f, 1, 250, " ms"),
    choice("OscApitchLoop", "OSC 1 Pitch Env Loop", ItemList::loop, 0),
    real("OscApitchAmount", "OSC 1 Pitch Env Amount", -24, 24, 0.5f, 1, 0, " st"),
    real("OscBvolAttack", "OSC 2 Vol Attack", 5, 1000, 0.01f, 1, 5, " ms"),
    real("OscBvolDecay", "OSC 2 Vol Decay", 5, 1000, 0.01f, 1, 250, " ms"),
    real("OscBvolSustain", "OSC 2 Vol Sustain", 0, 1, 0.01f, 1, 0.5f, ""),
    real("OscBvolRelease", "OSC 2 Vol Release", 5, 1000, 0.01f, 1, 250, " ms"),
    choice("OscBvolLoop", "OSC 2 Vol Env Loop", ItemList::loop, 0),
    real("OscBvolAmount", "OSC 2 Vol Env Amount", -100, 100, 0.01f, 1, 0, " %"),
    real("OscBpitchAttack", "OSC 2 Pitch Attack", 5, 1000, 0.01f, 1, 5, " ms"),
    real("OscBpitchDecay", "OSC 2 Pitch Decay", 5, 1000, 0.01f, 1, 250, " ms"),
    real("OscBpitchSustain", "OSC 2 Pitch Sustain", 0, 1, 0.01f, 1, 0.5f, ""),
    real("OscBpitchRelease", "OSC 2 Pitch Release", 5, 1000, 0.01f, 1, 250, " ms"),
    choice("OscBpitchLoop", "OSC 2 Pitch Env Loop", ItemList::loop, 0),
    real("OscBpitchAmount", "OSC 2 Pitch Env Amount", -24, 24, 0.5f, 1, 0, " st"),
    real("OscCvolAttack", "OSC 3 Vol Attack", 5, 1000, 0.01f, 1, 5, " ms"),
    real("OscCvolDecay", "OSC 3 Vol Decay", 5, 1000, 0.01f, 1, 250, " ms"),
    real("OscCvolSustain", "OSC 3 Vol Sustain", 0, 1, 0.01f, 1, 0.5f, ""),
    real("OscCvolRelease", "OSC 3 Vol Release", 5, 1000, 0.01f, 1, 250, " ms"),
    choice("OscCvolLoop", "OSC 3 Vol Env Loop", ItemList::loop, 0),
    real("OscCvolAmount", "OSC 3 Vol Env Amount", -100, 100, 0.01f, 1, 0, " %"),
    real("OscCpitchAttack", "OSC 3 Pitch Attack", 5, 1000, 0.01f, 1, 5, " ms"),
    real("OscCpitchDecay", "OSC 3 Pitch Decay", 5, 1000, 0.01f, 1, 250, " ms"),
    real("OscCpitchSustain", "OSC 3 Pitch Sustain", 0, 1, 0.01f, 1, 0.5f, ""),
    real("OscCpitchRelease", "OSC 3 Pitch Release", 5, 1000, 0.01f, 1, 250, " ms"),
    choice("OscCpitchLoop", "OSC 3 Pitch Env Loop", ItemList::loop, 0),
    real("OscCpitchAmount", "OSC 3 Pitch Env Amount", -24, 24, 0.5f, 1, 0, " st"),
    choice("AAPolo", "Mono/Poly", ItemList::voices, 0),
} };

// Builds the layout from hostParameters in table order, so the parameters come out in exactly that
// order. Every call makes new parameter objects, and the returned layout owns them.
juce::AudioProcessorValueTreeState::ParameterLayout TovkAudioProcessor::createParameterLayout()
{
    // The three fraction-based lists are built once per call and shared by every choice that names
    // them, instead of being rebuilt for each parameter.
    const juce::StringArray lfoSyncItems = withFractions("Key");
    const juce::StringArray glideSyncItems = withFractions("Free");
    const juce::StringArray loopSyncItems = loopItems();

    // Returns a copy of the matching list. It captures the three arrays above by reference, which
    // holds only because it is used inside this function.
    const auto itemsOf = [&](ItemList list) -> juce::StringArray {
        switch (list)
        {
        case ItemList::glideSync: return glideSyncItems;
        case ItemList::lfoSync: return lfoSyncItems;
        case ItemList::loop: return loopSyncItems;
        // This list is built on each request; AAPolo is the only entry that names it.
        case ItemList::voices: return voiceItems();
        case ItemList::freeLegato: return { "Free", "Legato" };
        case ItemList::freeSync: return { "free", "sync" };
        case ItemList::offOn: return { "Off", "On" };
        // none never reaches this lambda because the float branch below takes it; none and any
        // unlisted value both give an empty list.
        case ItemList::none: break;
        }
        return {};
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const HostParameter& p : hostParameters)
    {
        // The tag alone picks the parameter kind. A float takes its range from start, end,
        // interval and skew, and its default as a plain value with its unit label. A choice takes
        // its items and a default index truncated to int by the cast, so 0.0f becomes item 0 and
        // 1.0f item 1.
        if (p.items == ItemList::none)
            layout.add(std::make_unique<juce::AudioParameterFloat>(
                juce::ParameterID(p.id), p.name, juce::NormalisableRange<float>(p.start, p.end, p.interval, p.skew),
                p.defaultValue, juce::AudioParameterFloatAttributes().withLabel(p.label)));
        else
            layout.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID(p.id), p.name, itemsOf(p.items),
                                                                    static_cast<int>(p.defaultValue)));
    }
    return layout;
}
