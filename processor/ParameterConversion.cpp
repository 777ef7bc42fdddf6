// Host parameter changes into engine parameters. Most pass on unchanged; the
// voice count, the oscillators' LFO and glide sync, the envelopes' loop modes
// with their tempo-synced stage times and the oscillator levels are converted.
// Tempo-synced values are fractions of the bar, four beats at the host tempo.
#include "processor/TovkAudioProcessor.h"

namespace
{
using namespace engine_names;

// Bar fractions of the choices "2", "1", "5/6" ... "1/16" (index 1 .. 12):
// glide sync, LFO speed sync and, from "Loop 1" on, the envelope loops.
constexpr float tempoFactors[13] = {
    0.0f, 2.0f, 1.0f, 0.8333333f, 0.75f, 0.6666667f, 0.5f, 0.33333334f, 0.25f, 0.16666667f, 0.125f, 0.083333336f, 0.0625f,
};
constexpr int lastChoice = 12;
constexpr int firstLoopChoice = 2; // "Free", "Sync", then "Loop 1" ...

// A choice value as an index of its 13 items, truncated toward zero.
int choiceIndex(float value)
{
    if (!(value >= 0.0f))
        return 0;
    if (value >= static_cast<float>(lastChoice))
        return lastChoice;
    return static_cast<int>(value);
}

constexpr float shortestLfoPeriod = 1.0f;       // ms
constexpr float longestLfoPeriod = 500000.0f;   // ms
constexpr float levelHeadroom = 6.0f;           // host levels reach +6 dB, the engine's 0 dB
constexpr float shortestStage = 5.0f;           // ms, the stage times' host minimum
constexpr float shortestSyncedRelease = 0.001f; // share of the loop length
} // namespace

void TovkAudioProcessor::findConversionIndices()
{
    hostPositions.fill(-1);
    for (int position = 0; position < programParameterIds.size(); ++position)
    {
        const int index = findEngineParameterIndex(programParameterIds[position]);
        hostPositions[static_cast<size_t>(index)] = position;
        treeValues[static_cast<size_t>(index)] = valueTreeState.getRawParameterValue(programParameterIds[position]);
    }

    const auto rule = [this](int index, Conversion kind, int unit, int part) {
        conversionRules[static_cast<size_t>(index)] = { kind, static_cast<juce::uint8>(unit), static_cast<juce::uint8>(part) };
    };

    constexpr Conversion oscillatorConversions[oscillatorParameterCount] = {
        Conversion::lfoSyncSwitch, Conversion::lfoSpeedSync, Conversion::lfoFreeSpeed,
        Conversion::glideSync,     Conversion::glideTime,    Conversion::levelOffset,
    };
    for (int o = 0; o < oscillatorCount; ++o)
    {
        for (int part = 0; part < oscillatorParameterCount; ++part)
        {
            oscillatorIndex[o][part] = findEngineParameterIndex(oscillators[o].names[part]);
            rule(oscillatorIndex[o][part], oscillatorConversions[part], o, part);
        }
        syncPulseIndex[o] = findEngineParameterIndex(oscillators[o].syncPulse);
    }

    for (int e = 0; e < envelopeCount; ++e)
    {
        for (int part = 0; part < envelopeParameterCount; ++part)
            envelopeIndex[e][part] = findEngineParameterIndex(envelopes[e].names[part]);
        rule(envelopeIndex[e][loopChoice], Conversion::envelopeLoop, e, loopChoice);
        for (int part : { attack, decay, release })
            rule(envelopeIndex[e][part], Conversion::envelopeTime, e, part);
    }

    rule(findEngineParameterIndex(engine_names::voiceCount), Conversion::voiceCount, 0, 0);
    tempoIndex = findEngineParameterIndex(tempo);
    pitchWheelIndex = findEngineParameterIndex(pitchWheel);
}

void TovkAudioProcessor::parameterChanged(const juce::String& parameterID, float newValue)
{
    convertParameter(findEngineParameterIndex(parameterID), newValue);
}

void TovkAudioProcessor::convertParameter(int index, float value)
{
    if (index < 0 || index >= ep::count)
        return;

    const InternalParameterUpdate update(*this);

    if (const int position = hostPositions[static_cast<size_t>(index)]; position >= 0)
        lastParameterValues[static_cast<size_t>(position)].store(value, std::memory_order_relaxed);

    const ConversionRule& rule = conversionRules[static_cast<size_t>(index)];
    switch (rule.kind)
    {
    case Conversion::forward:
        writeEngine(index, value);
        break;

    case Conversion::voiceCount:
        // "mono" .. "16 voices"; the voices follow on the audio thread at its next block.
        if (value > -1.0f && value < 16.0f)
            requestedVoiceCount.store(static_cast<int>(value) + 1, std::memory_order_relaxed);
        writeEngine(index, value);
        break;

    case Conversion::lfoSyncSwitch:
    case Conversion::lfoSpeedSync:
    case Conversion::lfoFreeSpeed:
    case Conversion::glideSync:
    case Conversion::glideTime:
    case Conversion::levelOffset:
        convertOscillatorParameter(index, value, rule);
        break;

    case Conversion::envelopeLoop:
    case Conversion::envelopeTime:
        convertEnvelopeParameter(index, value, rule);
        break;
    }
}

void TovkAudioProcessor::convertOscillatorParameter(int index, float value, const ConversionRule& rule)
{
    const int o = rule.unit;
    const int* own = oscillatorIndex[o];
    const bool current = oscillators[o].readsCurrentValues;
    std::atomic<bool>& synced = lfoSyncOn[o];

    if (rule.kind == Conversion::lfoSyncSwitch)
    {
        // Not forwarded: switching on writes the synced rate, switching off the free speed.
        const bool on = (current ? currentValue(index) : value) != 0.0f;
        synced.store(on, std::memory_order_relaxed);
        const int target = own[on ? lfoSpeedSync : lfoFreeSpeed];
        convertParameter(target, hostValue(target, current));
    }
    else if (rule.kind == Conversion::lfoSpeedSync)
    {
        // "Key" runs the LFO at the note's frequency (the rate then stands for one bar).
        const int choice = choiceIndex(value);
        const float period = juce::jlimit(shortestLfoPeriod, longestLfoPeriod,
                                          choice == 0 ? barMilliseconds() : barMilliseconds() * tempoFactors[choice]);
        if (synced.load(std::memory_order_relaxed))
            writeEngine(own[lfoFreeSpeed], 1000.0f / period);
        writeEngine(index, choice == 0 ? 1.0f : 0.0f);
    }
    else if (rule.kind == Conversion::lfoFreeSpeed)
    {
        if (!synced.load(std::memory_order_relaxed))
            writeEngine(index, value);
    }
    else if (rule.kind == Conversion::glideSync)
    {
        const int choice = choiceIndex(value);
        if (choice == 0)
            convertParameter(own[glideTime], hostValue(own[glideTime], current));
        else
        {
            writeEngine(own[glideTime], barMilliseconds() * tempoFactors[choice]);
            writeEngine(index, value);
        }
    }
    else if (rule.kind == Conversion::glideTime)
    {
        const float choice = hostValue(own[glideSync], current);
        if (choiceIndex(choice) != 0)
            convertParameter(own[glideSync], choice); // the synced time replaces the knob's
        else
            writeEngine(index, value);
    }
    else // Conversion::levelOffset
        writeEngine(index, value - levelHeadroom);
}

void TovkAudioProcessor::convertEnvelopeParameter(int index, float value, const ConversionRule& rule)
{
    const int e = rule.unit;
    const int* own = envelopeIndex[e];
    const bool current = envelopes[e].readsCurrentValues;
    std::atomic<float>& factor = envelopeLoopFactor[e];

    if (rule.kind == Conversion::envelopeLoop)
    {
        // "Free" keeps the factor; "Sync" follows the tempo without looping.
        const int choice = choiceIndex(value);
        if (choice == 1)
            factor.store(1.0f, std::memory_order_relaxed);
        else if (choice >= firstLoopChoice)
            factor.store(tempoFactors[choice], std::memory_order_relaxed);

        writeEngine(index, choice >= firstLoopChoice ? 1.0f : 0.0f);
        writeEngine(own[loopLength], factor.load(std::memory_order_relaxed));
        for (int stage : { attack, decay, release })
            convertParameter(own[stage], hostValue(own[stage], current));
        return;
    }

    const float loop = hostValue(own[loopChoice], current);
    if (choiceIndex(loop) == 0)
    {
        writeEngine(index, value); // plain milliseconds
        return;
    }
    if (factor.load(std::memory_order_relaxed) == 0.0f)
        convertParameter(own[loopChoice], loop); // never handled yet: sets the factor first

    // The knob's 5 .. 1000 ms become 0 .. 0.3305648 of the loop's length.
    float share = static_cast<float>((static_cast<double>(value) - 5.0) / 3010.0);
    const bool isRelease = rule.part == release;
    if (isRelease && value <= shortestStage)
        share = shortestSyncedRelease;

    const float loopFactor = factor.load(std::memory_order_relaxed);
    writeEngine(index, barMilliseconds() * share * loopFactor);
    if (isRelease)
    {
        writeEngine(own[gate], 1.0f - share);
        writeEngine(own[loopLength], loopFactor);
    }
}

float TovkAudioProcessor::currentValue(int index) const
{
    const std::atomic<float>* value = treeValues[static_cast<size_t>(index)];
    return value != nullptr ? value->load(std::memory_order_relaxed) : 0.0f;
}

float TovkAudioProcessor::storedValue(int index) const
{
    const int position = hostPositions[static_cast<size_t>(index)];
    return position >= 0 ? lastParameterValues[static_cast<size_t>(position)].load(std::memory_order_relaxed) : 0.0f;
}

float TovkAudioProcessor::hostValue(int index, bool current) const
{
    return current ? currentValue(index) : storedValue(index);
}

// Four beats at the host tempo, in milliseconds.
float TovkAudioProcessor::barMilliseconds() const
{
    return 60000.0f / (static_cast<float>(tempoBpm.load(std::memory_order_relaxed)) * 0.25f);
}
