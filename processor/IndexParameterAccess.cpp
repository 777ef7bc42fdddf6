// The index-based parameter operations. Two index spaces meet here and are
// never converted into each other: host indices (0 .. 100, the layout order)
// for getNumParameters and getParameterID, engine indices (0 .. 155, the
// engine's table) for the others.
#include "processor/TovkAudioProcessor.h"

#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")

// Equal to the size of the managed list, so that the VST 3 wrapper presents
// the 101 parameter objects to the host and never addresses parameters by index.
int TovkAudioProcessor::getNumParameters()
{
    return getParameters().size();
}

const juce::String TovkAudioProcessor::getParameterName(int index)
{
    if (const char* name = SynthEngine::getParameterName(engineState.get(), index))
        return name;
    return {};
}

juce::String TovkAudioProcessor::getParameterID(int index)
{
    const juce::Array<juce::AudioProcessorParameter*>& parameters = getParameters();
    if (static_cast<unsigned>(index) < static_cast<unsigned>(parameters.size()))
        if (const auto* parameter = dynamic_cast<const juce::AudioProcessorParameterWithID*>(parameters[index]))
            return parameter->paramID;
    return juce::String(index);
}

// The engine value mapped onto 0 .. 1 of its range, without clamping.
float TovkAudioProcessor::getParameter(int index)
{
    const SynthEngine* engine = engineState.get();
    if (engine == nullptr || index < 0 || index >= engine->paramCount)
        return 0.0f;

    const EngineParamInfo& info = engine->params[index];
    double value = 0.0;
    SynthEngine::getParameter(engine, index, &value);
    return static_cast<float>((value - info.minimum) / std::abs(info.maximum - info.minimum));
}

// The mapped value (six significant digits), a blank, the engine units.
const juce::String TovkAudioProcessor::getParameterText(int index)
{
    juce::String text = juce::String(static_cast<double>(getParameter(index))) + " ";
    if (const char* units = SynthEngine::getParameterUnits(engineState.get(), index))
        text += units;
    return text;
}

// Writes the engine (which clamps to the parameter's range) only while the
// calling thread holds the pass-through; any other call is ignored.
void TovkAudioProcessor::setParameter(int index, float newValue)
{
    if (isInternalParameterUpdate())
        writeEngine(index, newValue);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
