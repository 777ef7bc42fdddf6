// The processor tests' view of the processor's private members.
#pragma once

#include "processor/TovkAudioProcessor.h"

#include <vector>

struct TovkAudioProcessorProbe
{
    static int noteParamIndex(const TovkAudioProcessor& p) { return p.noteParamIndex; }
    static int voiceSlotCount(const TovkAudioProcessor& p) { return p.voiceSlotCount; }
    static int velocityParamIndex(const TovkAudioProcessor& p) { return p.velocityParamIndex; }
    static const juce::StringArray& programParameterIds(const TovkAudioProcessor& p) { return p.programParameterIds; }
    static int allocatedBlockSize(const TovkAudioProcessor& p) { return p.allocatedBlockSize; }
    static const double* leftOutput(const TovkAudioProcessor& p) { return p.engineOutputs[0]; }
    static const double* rightOutput(const TovkAudioProcessor& p) { return p.engineOutputs[1]; }
    static int voiceCount(const TovkAudioProcessor& p) { return p.voiceCount; }
    // Every note the slots hold: waiting to start (pending), or holding a
    // voice or waiting for one.
    struct SlotNote
    {
        int slot, note, velocity;
        bool pending;
    };
    static std::vector<SlotNote> notesInSlots(const TovkAudioProcessor& p)
    {
        std::vector<SlotNote> notes;
        for (int slot = 0; slot < TovkAudioProcessor::noteSlots; ++slot)
        {
            if (p.pendingNotes[slot] != 0.0f)
                notes.push_back({ slot, static_cast<int>(p.pendingNotes[slot]), static_cast<int>(p.pendingVelocities[slot]), true });
            if (p.voiceVelocities[slot] != 0.0f)
                notes.push_back({ slot, static_cast<int>(p.voiceNotes[slot]), static_cast<int>(p.voiceVelocities[slot]), false });
        }
        return notes;
    }
    // As if the instance had never been restored: the next restore is its first.
    static void forgetRestores(TovkAudioProcessor& p)
    {
        p.firstStateRestorePending = true;
        p.skipThemeAndPresetDirectory = false;
    }
};

// The engine's current value of one parameter.
inline double engineValue(const TovkAudioProcessor& p, int index)
{
    double value = -12345.0;
    SynthEngine::getParameter(p.engineState.get(), index, &value);
    return value;
}

// The engine's value written by the processor itself, as its own handlers do.
inline void setEngineValue(TovkAudioProcessor& p, int index, float value)
{
    const TovkAudioProcessor::InternalParameterUpdate update(p);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    p.setParameter(index, value);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

// A host parameter set to a plain value (a choice by its item index), as the
// editor or the host does; the tree reports the change to the processor.
inline void setHostValue(TovkAudioProcessor& p, const juce::String& id, float plain)
{
    juce::RangedAudioParameter* parameter = p.valueTreeState.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

// A host parameter's plain value as the tree holds it.
inline float hostValue(TovkAudioProcessor& p, const juce::String& id)
{
    return p.valueTreeState.getRawParameterValue(id)->load();
}

// A play head that reports a tempo, or none.
struct TempoPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        return info;
    }

    juce::Optional<double> bpm = 120.0;
};

// A processor prepared for blocks of `blockSize` at a rate, with a play head.
class PlayingProcessor
{
public:
    explicit PlayingProcessor(int blockSize = 32, double sampleRate = 44100.0) : size(blockSize)
    {
        processor.setPlayHead(&playHead);
        processor.enableAllBuses();
        processor.prepareToPlay(sampleRate, blockSize);
    }

    // Sets a host parameter to a plain value (a choice by its item index), as
    // the editor or the host does; the tree reports a change to the processor.
    void set(const char* id, float plain) { setHostValue(processor, id, plain); }

    // One block with these MIDI events; returns its left channel.
    std::vector<float> block(const std::vector<juce::MidiMessage>& events = {}, int frames = 0)
    {
        juce::AudioBuffer<float> buffer(2, frames > 0 ? frames : size);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const juce::MidiMessage& event : events)
            midi.addEvent(event, 0);
        processor.processBlock(buffer, midi);
        return { buffer.getReadPointer(0), buffer.getReadPointer(0) + buffer.getNumSamples() };
    }

    double engine(int index) const { return engineValue(processor, index); }

    TempoPlayHead playHead; // outlives the processor that points to it
    TovkAudioProcessor processor;

private:
    const int size;
};
