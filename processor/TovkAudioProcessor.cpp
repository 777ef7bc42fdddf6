#include "processor/TovkAudioProcessor.h"

#include "processor/ParameterLayout.h"
#include "processor/StateBlock.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// The pass-through's places (see Holder): the calling thread's place, found
// by its thread id, which the system keeps for every thread without
// allocating; null when the thread holds none.
template <typename Places>
auto* findPlace(Places& places)
{
    const juce::Thread::ThreadID self = juce::Thread::getCurrentThreadId();
    for (auto& place : places)
        if (place.thread.load(std::memory_order_relaxed) == self)
            return &place;
    return static_cast<typename Places::value_type*>(nullptr);
}

// The calling thread's place with one more update open: the place it holds,
// or a free one it claims. Null when sixteen other threads hold every place:
// that thread's own handlers still write the engine (they do not pass the
// gate), only an outside call of the index setter inside them is ignored.
template <typename Places>
auto* openPlace(Places& places)
{
    if (auto* held = findPlace(places))
    {
        ++held->depth;
        return held;
    }
    const juce::Thread::ThreadID self = juce::Thread::getCurrentThreadId();
    for (auto& place : places)
    {
        juce::Thread::ThreadID expected = nullptr;
        if (place.thread.compare_exchange_strong(expected, self, std::memory_order_acquire, std::memory_order_relaxed))
        {
            place.depth = 1;
            return &place;
        }
    }
    return static_cast<typename Places::value_type*>(nullptr);
}

constexpr double engineStartRate = 44100.0;

// The engine's tempo parameter tops out here; the synced times follow faster
// tempi. A host tempo above the other bound is taken as that bound.
constexpr int highestEngineTempo = 999;
constexpr double highestHostTempo = 100000.0;

// A decimal number as a saved state holds one: a sign, digits with a fraction,
// an exponent of at most three digits, and finite. Longer exponents are left
// out before the framework's reader sees them, which cannot take them.
bool isPlainFiniteNumber(const juce::String& text)
{
    const juce::String trimmed = text.trim(); // outlives the walk over its characters
    juce::String::CharPointerType p = trimmed.getCharPointer();
    if (*p == '-' || *p == '+')
        ++p;
    int digits = 0;
    for (; p.isDigit(); ++p)
        ++digits;
    if (*p == '.')
        for (++p; p.isDigit(); ++p)
            ++digits;
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        int exponentDigits = 0;
        for (; p.isDigit(); ++p)
            ++exponentDigits;
        if (exponentDigits == 0 || exponentDigits > 3)
            return false;
    }
    return p.isEmpty() && std::isfinite(text.getDoubleValue());
}
} // namespace

// Each thread that opens the pass-through holds a place of the processor's
// own, marked with its thread id, for as long as it has an update open; the
// index setter lets a call through when the calling thread holds a place. So
// the audio thread's block and an editor's or host's change on another thread
// each have their own pass-through at the same time, neither opens or closes
// the other's, and a host's call of the setter from a thread that holds no
// place is ignored. The handlers themselves write through writeEngine, so
// their writes reach the engine whether or not their thread found a place.
TovkAudioProcessor::InternalParameterUpdate::InternalParameterUpdate(const TovkAudioProcessor& processor)
    : holder(openPlace(processor.passThroughHolders))
{
}

TovkAudioProcessor::InternalParameterUpdate::~InternalParameterUpdate()
{
    if (holder != nullptr && --holder->depth == 0)
        holder->thread.store(nullptr, std::memory_order_release);
}

bool TovkAudioProcessor::isInternalParameterUpdate() const
{
    return findPlace(passThroughHolders) != nullptr;
}

void TovkAudioProcessor::writeEngine(int index, float value)
{
    SynthEngine::setParameter(engineState.get(), index, static_cast<double>(value));
}

// The stereo output is active by default: a host that turns on only the
// buses a plug-in flags so would otherwise get no sound at all. The input,
// which the instrument never reads, stays off until a host turns it on.
TovkAudioProcessor::TovkAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), false)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState(*this, nullptr, "Parameters", createParameterLayout()),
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
    lastTreeEngineIndex = findEngineParameterIndex("OscCwidth");

    // The engine starts from its own defaults, the host from the layout's: bring
    // the engine to the host parameters' values once, as their changes would,
    // with every stored value starting at its parameter's value.
    for (int i = 0; i < hostParameterCount; ++i)
        lastParameterValues[static_cast<size_t>(i)] = valueTreeState.getRawParameterValue(programParameterIds[i])->load();
    for (int index = 0; index < ep::count; ++index)
        if (treeValues[static_cast<size_t>(index)] != nullptr)
            convertParameter(index, currentValue(index));

    numPrograms = presetManager.getProgramList()->paths.size() + 1;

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

// At a rate the engine does not play at, the engine says so and the
// instrument stays silent, its notes still followed, until it is prepared at
// one it plays at.
void TovkAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    SynthEngine::setSampleRate(engineState.get(), sampleRate, samplesPerBlock);
    rateIsPlayable = SynthEngine::playsAt(sampleRate);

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

    applyRequestedEngineReset();
    applyRequestedVoiceCount();

    readHostTempo();
    const int tempo = tempoBpm.load(std::memory_order_relaxed);
    if (tempo != lastTempoBpm)
        resendTempoDependentChoices();

    {
        const InternalParameterUpdate update(*this);
        if (tempo != lastTempoBpm)
        {
            writeEngine(tempoIndex, static_cast<float>(std::min(tempo, highestEngineTempo)));
            lastTempoBpm = tempo;
        }

        // A note that started in the first voice resets the LFO phases for one block.
        for (int o = 0; o < engine_names::oscillatorCount; ++o)
        {
            writeEngine(syncPulseIndex[o], oscSyncTrigger[o] ? 1.0f : 0.0f);
            oscSyncTrigger[o] = false;
        }
    }

    handleMidi(midiMessages);
    renderEngine(buffer);
}

void TovkAudioProcessor::requestEngineReset()
{
    engineResetRequested.store(true, std::memory_order_release);
}

// The reset happens here, where the engine renders: never while it renders.
// Notes still held sound again from the start of their envelopes, as their
// velocities are sent with every block.
void TovkAudioProcessor::applyRequestedEngineReset()
{
    if (!engineResetRequested.exchange(false, std::memory_order_acquire))
        return;

    SynthEngine::resetState(engineState.get());
    lastTempoBpm = 0; // the engine's tempo is 0 again: this block sends the host's
    restoreEngineFromParameterTree();
}

// "AAPolo" may change on any thread; the voices follow on this one. Voices
// that are free under the new count go at once to the notes that have waited
// longest.
void TovkAudioProcessor::applyRequestedVoiceCount()
{
    const int requested = requestedVoiceCount.load(std::memory_order_relaxed);
    if (requested == voiceCount)
        return;

    const int previousCount = voiceCount;
    voiceCount = requested;
    giveFreeVoicesToOldestNotes(previousCount);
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
// cleared. A slice comes out silent when the engine does not play at the
// rate, when its perform fails, or when a sample is not a finite number in
// single precision: the host never gets one.
void TovkAudioProcessor::renderEngine(juce::AudioBuffer<float>& buffer)
{
    const int frames = buffer.getNumSamples();
    const int channels = std::min(buffer.getNumChannels(), getTotalNumOutputChannels());

    for (int start = 0; start < frames; start += allocatedBlockSize)
    {
        const int length = std::min(allocatedBlockSize, frames - start);
        bool sounding = rateIsPlayable
            && SynthEngine::perform(engineState.get(), engineInputs, engineOutputs, length) == SynthEngine::noError;

        for (int channel = 0; channel < std::min(channels, 2) && sounding; ++channel)
        {
            float* out = buffer.getWritePointer(channel, start);
            for (int i = 0; i < length; ++i)
                out[i] = static_cast<float>(engineOutputs[channel][i]);
            sounding = std::all_of(out, out + length, [](float s) { return std::isfinite(s); });
        }

        for (int channel = sounding ? 2 : 0; channel < channels; ++channel)
        {
            float* out = buffer.getWritePointer(channel, start);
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
    return createInstrumentEditor(*this);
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

// Program 0 is the sound as it stands; program i is preset i - 1 of the
// manager's program list (the Factory folder's presets), whatever the preset
// strip browses: the list the host's names come from. A program whose
// preset does not load (a damaged file, one gone, or none in the list any
// more) changes nothing: the program that plays stays the current one, the
// host is told to read it back, and the preset strip says why.
void TovkAudioProcessor::setCurrentProgram(int index)
{
    const std::lock_guard<std::recursive_mutex> lock(stateMutex);
    if (index != 0)
    {
        ProgramNotLoaded failure;
        if (!presetManager.loadProgram(index - 1, &failure.problem, &failure.file))
        {
            if (failure.file != juce::File())
            {
                const std::lock_guard<std::mutex> guard(programNotLoadedLock);
                programNotLoaded = std::move(failure);
            }
            programReadBack.triggerAsyncUpdate();
            return;
        }
    }
    currentProgram = index;
    // The name first: the preset strip takes the change once it sees the flag.
    currentProgramName.set(getProgramName(index));
    hostProgramChanged.store(true, std::memory_order_release);
}

std::optional<TovkAudioProcessor::ProgramNotLoaded> TovkAudioProcessor::takeProgramNotLoaded()
{
    std::optional<ProgramNotLoaded> taken;
    const std::lock_guard<std::mutex> guard(programNotLoadedLock);
    taken.swap(programNotLoaded);
    return taken;
}

void TovkAudioProcessor::ProgramReadBack::handleAsyncUpdate()
{
    processor.updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withProgramChanged(true));
}

// A program's name is the preset that choosing it loads. Once after the
// preset strip asks for it, the current program answers the loaded preset's
// name instead, so that the host's display of its current program shows a
// preset chosen in the editor; no other program's name ever changes so.
const juce::String TovkAudioProcessor::getProgramName(int index)
{
    if (index == currentProgram.load() && reportPresetNameOnce.exchange(false))
        return presetManager.getCurrentPresetName();
    return index == 0 ? getName() : presetManager.getProgramName(index - 1);
}

void TovkAudioProcessor::changeProgramName(int, const juce::String&) {}

// The state block: the parameter tree with the preset's name and folder, the
// theme and the plug-in's name as attributes of its root.
void TovkAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const std::lock_guard<std::recursive_mutex> lock(stateMutex);

    juce::ValueTree state = valueTreeState.copyState();

    // Every parameter with its value as a number. The tree writes back only
    // values that changed, so a parameter a restored block left out (an older
    // or hand-made block) would otherwise be saved without one, and a value
    // restored from text would be saved as that text.
    for (const HostParameter& parameter : hostParameters)
    {
        juce::ValueTree element = state.getChildWithProperty("id", parameter.id);
        if (!element.isValid())
        {
            element = juce::ValueTree("PARAM");
            element.setProperty("id", parameter.id, nullptr);
            state.appendChild(element, nullptr);
        }
        element.setProperty("value", valueTreeState.getRawParameterValue(parameter.id)->load(), nullptr);
    }

    const juce::String presetName = presetManager.getCurrentPresetName();
    if (presetName.isNotEmpty())
        state.setProperty("PresetName", presetName, nullptr);

    const std::unique_ptr<juce::XmlElement> document = state.createXml();
    destData.reset();
    if (document == nullptr)
        return;

    document->setAttribute("presetDirectory", presetManager.getListedFolder().getFullPathName());
    document->setAttribute("Theme", themeName.get());
    document->setAttribute("Tags", " ");
    document->setAttribute("PluginName", getName());

    // No block is saved that a restore would refuse: a project saved with one
    // would reopen with every setting lost. The texts a restore takes in and
    // a save writes again are bounded (the preset's name and folder, the
    // values as numbers), so this does not happen; were it to, the block is
    // saved without the preset's name and folder, which keeps every
    // parameter and the theme, and should even that be refused, destData is
    // left empty (which a restore ignores, and which no preset is saved as).
    if (!state_block::write(*document, destData))
    {
        document->removeAttribute("PresetName");
        document->removeAttribute("presetDirectory");
        state_block::write(*document, destData);
    }
}

// Restores a state block; ignores what is not one. Only the instance's first
// restore applies the theme and the preset folder.
void TovkAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const std::lock_guard<std::recursive_mutex> lock(stateMutex);

    if (firstStateRestorePending)
        firstStateRestorePending = false;
    else
        skipThemeAndPresetDirectory = true;

    const std::unique_ptr<juce::XmlElement> document = state_block::read(data, sizeInBytes);
    if (document == nullptr)
        return;

    if (!skipThemeAndPresetDirectory)
    {
        // The block's theme is there only when it names one of the themes.
        if (document->hasAttribute("Theme"))
            themeName.set(document->getStringAttribute("Theme"));

        // A folder outside the preset tree, or a text that is no absolute
        // path of a length a file system takes, puts the preset manager on
        // its Factory folder.
        const juce::String directory = document->getStringAttribute("presetDirectory", "noPath");
        if (directory != "noPath")
        {
            presetDirectoryFile = PresetManager::folderFromText(directory);
            presetManager.setCurrentFolder(presetDirectoryFile);
        }
    }

    if (!document->getTagName().equalsIgnoreCase(state_block::stateType))
        return;

    if (document->hasAttribute("PresetName"))
        presetManager.setPresetName(document->getStringAttribute("PresetName"));

    // A value that is not a plain, finite number restores its parameter's
    // default (the tree reads the value of every child that names a parameter).
    for (juce::XmlElement* child : document->getChildIterator())
        if (child->hasAttribute("value") && !isPlainFiniteNumber(child->getStringAttribute("value")))
            child->removeAttribute("value");

    valueTreeState.replaceState(juce::ValueTree::fromXml(*document));
    restoreEngineFromParameterTree();
}

// Every engine parameter that has a host parameter, and "AAThemes" (which has
// none, and gets 0), in engine index order, through parameter conversion with
// the values the parameter tree now holds. Also runs on the audio thread.
void TovkAudioProcessor::restoreEngineFromParameterTree()
{
    for (int index = 0; index <= lastTreeEngineIndex; ++index)
        convertParameter(index, currentValue(index));
}

// A host that knows no colour for the track sends transparent black: the
// colour the instance has stays.
void TovkAudioProcessor::updateTrackProperties(const TrackProperties& properties)
{
    if (properties.colour.getAlpha() == 0)
        return;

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
