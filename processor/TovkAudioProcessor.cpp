#include "processor/TovkAudioProcessor.h"

#include "processor/ParameterLayout.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// The processor whose pass-through is open on this thread, if any.
thread_local const TovkAudioProcessor* internalUpdateOwner = nullptr;

constexpr double engineStartRate = 44100.0;

// The engine's tempo parameter tops out here; the synced times follow faster
// tempi. A host tempo above the other bound is taken as that bound.
constexpr int highestEngineTempo = 999;
constexpr double highestHostTempo = 100000.0;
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

    noteParamIndex = findEngineParameterIndex(engine_names::firstNote);
    voiceSlotCount = findEngineParameterIndex(engine_names::lastNote) - noteParamIndex + 1;
    velocityParamIndex = findEngineParameterIndex(engine_names::firstVelocity);

    for (const HostParameter& parameter : hostParameters)
        programParameterIds.add(parameter.id);

    findConversionIndices();

    // The engine starts from its own defaults, the host from the layout's: bring
    // the engine to the host parameters' values once, as their changes would,
    // with every stored value starting at its parameter's value.
    for (int i = 0; i < hostParameterCount; ++i)
        lastParameterValues[static_cast<size_t>(i)] = valueTreeState.getRawParameterValue(programParameterIds[i])->load();
    for (int index = 0; index < ep::count; ++index)
        if (treeValues[static_cast<size_t>(index)] != nullptr)
            convertParameter(index, currentValue(index));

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

void TovkAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    if (allocatedBlockSize == 0)
    {
        buffer.clear(); // not prepared: there are no engine buffers to render into
        return;
    }

    applyRequestedVoiceCount();

    readHostTempo();
    const int tempo = tempoBpm.load(std::memory_order_relaxed);
    if (tempo != lastTempoBpm)
        resendTempoDependentChoices();

    {
        const InternalParameterUpdate update(*this);
        if (tempo != lastTempoBpm)
        {
            setParameter(tempoIndex, static_cast<float>(std::min(tempo, highestEngineTempo)));
            lastTempoBpm = tempo;
        }

        // A note that started in the first voice resets the LFO phases for one block.
        for (int o = 0; o < engine_names::oscillatorCount; ++o)
        {
            setParameter(syncPulseIndex[o], oscSyncTrigger[o] ? 1.0f : 0.0f);
            oscSyncTrigger[o] = false;
        }
    }

    handleMidi(midiMessages);
    renderEngine(buffer);
}

// "AAPolo" may change on any thread; the voices follow on this one.
void TovkAudioProcessor::applyRequestedVoiceCount()
{
    const int requested = requestedVoiceCount.load(std::memory_order_relaxed);
    if (requested == voiceCount)
        return;

    voiceCount = requested;
    const InternalParameterUpdate update(*this);
    resendVoiceParameters();
}

// The play head's tempo, in whole beats per minute, when it reports a usable one.
void TovkAudioProcessor::readHostTempo()
{
    juce::AudioPlayHead* head = getPlayHead();
    if (head == nullptr)
        return;

    const juce::Optional<juce::AudioPlayHead::PositionInfo> position = head->getPosition();
    if (!position.hasValue())
        return;

    const juce::Optional<double> bpm = position->getBpm();
    if (bpm.hasValue() && std::isfinite(*bpm) && *bpm >= 1.0)
        tempoBpm.store(static_cast<int>(std::min(*bpm, highestHostTempo)), std::memory_order_relaxed);
}

// Every tempo-synced time, glide and LFO rate again, at the new tempo.
void TovkAudioProcessor::resendTempoDependentChoices()
{
    using namespace engine_names;
    const auto resendCurrent = [this](int index) { convertParameter(index, currentValue(index)); };
    const auto resendStored = [this](int index) { convertParameter(index, storedValue(index)); };

    if (lfoSyncOn[0].load(std::memory_order_relaxed))
        resendCurrent(oscillatorIndex[0][lfoSpeedSync]);
    resendCurrent(oscillatorIndex[0][glideSync]);
    resendCurrent(envelopeIndex[ampEnvelope][loopChoice]);
    resendCurrent(envelopeIndex[filterEnvelope][loopChoice]);
    resendCurrent(oscillatorIndex[1][glideSync]);
    resendCurrent(oscillatorIndex[2][glideSync]);
    for (int e = 2; e < envelopeCount; ++e)
        resendStored(envelopeIndex[e][loopChoice]);
    resendStored(oscillatorIndex[1][lfoSpeedSync]);
    resendStored(oscillatorIndex[2][lfoSpeedSync]);
}

// The engine over the block, in slices of at most the prepared size. The first
// two output channels carry its left and right output, further ones are
// cleared; a slice whose perform fails comes out silent.
void TovkAudioProcessor::renderEngine(juce::AudioBuffer<float>& buffer)
{
    const int frames = buffer.getNumSamples();
    const int channels = std::min(buffer.getNumChannels(), getTotalNumOutputChannels());

    for (int start = 0; start < frames; start += allocatedBlockSize)
    {
        const int length = std::min(allocatedBlockSize, frames - start);
        const bool rendered =
            SynthEngine::perform(engineState.get(), engineInputs, engineOutputs, length) == SynthEngine::noError;

        for (int channel = 0; channel < channels; ++channel)
        {
            float* out = buffer.getWritePointer(channel, start);
            if (rendered && channel < 2)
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
