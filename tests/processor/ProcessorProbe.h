// The processor tests' view of the processor's private members.
#pragma once

#include "processor/TovkAudioProcessor.h"

struct TovkAudioProcessorProbe
{
    static int noteParamIndex(const TovkAudioProcessor& p) { return p.noteParamIndex; }
    static int voiceSlotCount(const TovkAudioProcessor& p) { return p.voiceSlotCount; }
    static int velocityParamIndex(const TovkAudioProcessor& p) { return p.velocityParamIndex; }
    static const juce::StringArray& programParameterIds(const TovkAudioProcessor& p) { return p.programParameterIds; }
    static int allocatedBlockSize(const TovkAudioProcessor& p) { return p.allocatedBlockSize; }
    static const double* leftOutput(const TovkAudioProcessor& p) { return p.engineOutputs[0]; }
};

// The engine's current value of one parameter.
inline double engineValue(const TovkAudioProcessor& p, int index)
{
    double value = -12345.0;
    SynthEngine::getParameter(p.engineState.get(), index, &value);
    return value;
}
