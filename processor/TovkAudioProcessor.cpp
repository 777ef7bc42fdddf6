#include "processor/TovkAudioProcessor.h"

#include "processor/ParameterLayout.h"

#include <algorithm>
#include <new>

namespace
{
// The processor whose pass-through is open on this thread, if any.
thread_local const TovkAudioProcessor* internalUpdateOwner = nullptr;

constexpr double engineStartRate = 44100.0;
} // namespace

TovkAudioProcessor::InternalParameterUpdate::InternalParameterUpdate(const TovkAudioProcessor& processor)
    : previousOwner(internalUpdateOwner)
{
    internalUpdateOwner = &processor;
}

TovkAudioProcessor::InternalParameterUpdate::~InternalParameterUpdate()
{
    internalUpdateOwner = previousOwner;
}

bool TovkAudioProcessor::isInternalParameterUpdate() const
{
    return internalUpdateOwner == this;
}

TovkAudioProcessor::TovkAudioProcessor()
    : valueTreeState(*this, nullptr, "Parameters", createParameterLayout()),
      presetManager(*this),
      engineState(SynthEngine::create(engineStartRate))
{
    SynthEngine* engine = engineState.get();
    if (engine != nullptr)
        SynthEngine::reset(engine, engine->sampleRate, engine->vectorSize);

    // Every host parameter whose ID is also an engine name reports its changes
    // here. The engine's names 0 .. 101 are the 101 host IDs and "AAThemes",
    // which has no host parameter.
    const int hostCount = getParameters().size();
    for (int i = 0; i <= hostCount; ++i)
        if (const char* name = SynthEngine::getParameterName(engine, i))
            if (valueTreeState.getParameter(name) != nullptr)
                valueTreeState.addParameterListener(name, this);

    noteParamIndex = findEngineParameterIndex("noteA");
    voiceSlotCount = findEngineParameterIndex("noteZZZ") - noteParamIndex + 1;
    velocityParamIndex = findEngineParameterIndex("velA");

    for (const HostParameter& parameter : hostParameters)
    {
        programParameterIds.add(parameter.id);
        lastParameterValues.add(0.0f);
    }

    presetManager.refreshPresetList();
    numPrograms = presetManager.presetPaths.size() + 1;

    themeName.set("Valdorian");
}

TovkAudioProcessor::~TovkAudioProcessor() = default;

int TovkAudioProcessor::findEngineParameterIndex(const juce::String& name) const
{
    int found = 0;
    if (const SynthEngine* engine = engineState.get())
        for (int i = 0; i < engine->paramCount; ++i)
            if (name == engine->params[i].name)
                found = i;
    return found;
}

const juce::String TovkAudioProcessor::getName() const
{
    return "Quelbar";
}

void TovkAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    SynthEngine::setSampleRate(engineState.get(), sampleRate, samplesPerBlock);

    if (samplesPerBlock <= allocatedBlockSize)
        return;

    std::array<std::unique_ptr<double[]>, 3> grown;
    for (auto& buffer : grown)
    {
        buffer.reset(new (std::nothrow) double[static_cast<size_t>(samplesPerBlock)]());
        if (buffer == nullptr)
            return; // no memory for the larger size: keep the buffers there are
    }

    engineBuffers = std::move(grown);
    engineInputs[0] = engineBuffers[0].get();
    engineOutputs[0] = engineBuffers[1].get();
    engineOutputs[1] = engineBuffers[2].get();
    allocatedBlockSize = samplesPerBlock;
}

void TovkAudioProcessor::releaseResources() {}

void TovkAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Still to come here, before the engine runs: the host tempo and its
    // re-sends, the oscillator sync pulses and the notes of the block.

    const int frames = buffer.getNumSamples();
    const int channels = std::min(buffer.getNumChannels(), getTotalNumOutputChannels());

    if (allocatedBlockSize == 0)
    {
        buffer.clear();
        return;
    }

    // A block longer than the host announced is rendered in slices.
    for (int start = 0; start < frames; start += allocatedBlockSize)
    {
        const int length = std::min(allocatedBlockSize, frames - start);
        SynthEngine::perform(engineState.get(), engineInputs, engineOutputs, length);

        for (int channel = 0; channel < channels; ++channel)
        {
            float* out = buffer.getWritePointer(channel, start);
            if (channel < 2)
                for (int i = 0; i < length; ++i)
                    out[i] = static_cast<float>(engineOutputs[channel][i]);
            else
                std::fill(out, out + length, 0.0f);
        }
    }
}

double TovkAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool TovkAudioProcessor::acceptsMidi() const
{
    return true;
}

bool TovkAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* TovkAudioProcessor::createEditor()
{
    return new (std::nothrow) juce::GenericAudioProcessorEditor(*this);
}

bool TovkAudioProcessor::hasEditor() const
{
    return true;
}

int TovkAudioProcessor::getNumPrograms()
{
    return numPrograms;
}

int TovkAudioProcessor::getCurrentProgram()
{
    return currentProgram;
}

void TovkAudioProcessor::setCurrentProgram(int index)
{
    // Loading the chosen preset and reporting it to the preset strip are still to come.
    currentProgram = index;
}

const juce::String TovkAudioProcessor::getProgramName(int index)
{
    return index == 0 ? getName() : presetManager.getPresetName(index - 1);
}

void TovkAudioProcessor::changeProgramName(int, const juce::String&) {}

void TovkAudioProcessor::getStateInformation(juce::MemoryBlock&)
{
    // The state block is still to come: nothing is saved yet.
}

void TovkAudioProcessor::setStateInformation(const void*, int)
{
    // The state block is still to come: nothing is restored yet.
}

void TovkAudioProcessor::updateTrackProperties(const TrackProperties& properties)
{
    trackColour.set(properties.colour);
    if (juce::AudioProcessorEditor* editor = getActiveEditor())
        editor->repaint();
}

void TovkAudioProcessor::parameterChanged(const juce::String&, float)
{
    // The conversion of host parameter changes into engine parameters is
    // still to come: until then the engine keeps its own defaults.
}

const juce::String TovkAudioProcessor::getInputChannelName(int channelIndex) const
{
    return juce::String(static_cast<juce::int64>(channelIndex) + 1);
}

const juce::String TovkAudioProcessor::getOutputChannelName(int channelIndex) const
{
    return juce::String(static_cast<juce::int64>(channelIndex) + 1);
}

bool TovkAudioProcessor::isInputChannelStereoPair(int) const
{
    return false;
}

bool TovkAudioProcessor::isOutputChannelStereoPair(int) const
{
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new (std::nothrow) TovkAudioProcessor();
}
