// The plug-in's audio processor: the object that JUCE's VST 3 wrapper creates
// for every instance and the host drives. It owns the host parameter tree, the
// engine with its sample buffers, the preset manager and the values that the
// editor keeps across its own lifetimes (theme, window scale, track colour).
#pragma once

#include "presets/PresetManager.h"
#include "processor/EngineNames.h"
#include "processor/ParameterLayout.h"
#include "processor/SharedValues.h"

#include "SynthEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class TovkAudioProcessor : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    TovkAudioProcessor();
    ~TovkAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    void updateTrackProperties(const TrackProperties& properties) override;

    // JUCE's older index-based operations. Towards the framework they keep
    // the processor one with managed parameters only (getNumParameters,
    // getParameterID address the host parameters by their position);
    // inside the plug-in they are the door to the engine's table, addressed
    // by engine index (getParameterName ... setParameter).
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    using juce::AudioProcessor::getParameterName;
    using juce::AudioProcessor::getParameterText;
    int getNumParameters() override;
    const juce::String getParameterName(int index) override;
    juce::String getParameterID(int index) override;
    float getParameter(int index) override;
    const juce::String getParameterText(int index) override;
    void setParameter(int index, float newValue) override;

    const juce::String getInputChannelName(int channelIndex) const override;
    const juce::String getOutputChannelName(int channelIndex) const override;
    bool isInputChannelStereoPair(int index) const override;
    bool isOutputChannelStereoPair(int index) const override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // The engine index of a parameter name: the last exact, case-sensitive
    // match among the engine's names, 0 when there is none. Every name the
    // processor looks up is in the table.
    int findEngineParameterIndex(const juce::String& name) const;

private:
    struct Holder; // a thread whose pass-through is open (below)

public:
    // The pass-through of setParameter: while one of these lives, the index
    // setter writes the engine for calls made on the thread that opened it,
    // and for no other thread. The processor's own handlers (parameter
    // conversion, MIDI to voices, block processing) each open one around
    // their engine writes; a nested one leaves it open for its caller.
    class InternalParameterUpdate
    {
    public:
        explicit InternalParameterUpdate(const TovkAudioProcessor& processor);
        ~InternalParameterUpdate();
        InternalParameterUpdate(const InternalParameterUpdate&) = delete;
        InternalParameterUpdate& operator=(const InternalParameterUpdate&) = delete;

    private:
        Holder* const holder; // null when every place is taken
    };

    bool isInternalParameterUpdate() const;

    // The engine back at its start, for the preset strip's init button when
    // there is no Init preset to load; called on any thread but the audio
    // thread, after the host parameters have been set to their defaults. The
    // audio thread carries it out at the start of its next block: the engine
    // is reset (its voices silent, its parameters at the engine's defaults),
    // follows the host parameters' values again, every one of them, and hears
    // the host tempo anew, so that the tempo-synced times are sent again.
    void requestEngineReset();

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Shared with the editor and the preset strip, which run on the message
    // thread while the host calls the processor on its own threads.
    juce::AudioProcessorValueTreeState valueTreeState;
    SharedText themeName;
    std::atomic<float> widthScale { 0.5f };
    std::atomic<float> heightScale { 0.5f };
    std::atomic<float> editorScale { 0.5f };
    std::atomic<bool> reportPresetNameOnce { false };
    std::atomic<bool> hostProgramChanged { false };
    SharedText currentProgramName;

    // A program the host chose whose preset did not load: that preset's file
    // and why. The preset strip takes it at its next tick to say so; one
    // opening takes (and drops) what came while it was closed.
    struct ProgramNotLoaded
    {
        juce::File file;
        PresetManager::Problem problem = PresetManager::Problem::none;
    };
    std::optional<ProgramNotLoaded> takeProgramNotLoaded();
    SharedColour trackColour { juce::Colour(0xff006580) };

private:
    friend struct TovkAudioProcessorProbe; // the processor tests' view of the internals

    struct EngineDeleter
    {
        void operator()(SynthEngine* engine) const { SynthEngine::destroy(engine); }
    };

    // How parameter conversion handles a host parameter, by engine index.
    enum class Conversion : juce::uint8
    {
        forward,
        voiceCount,
        lfoSyncSwitch,
        lfoSpeedSync,
        lfoFreeSpeed,
        glideSync,
        glideTime,
        envelopeLoop,
        envelopeTime,
        levelOffset
    };

    struct ConversionRule
    {
        Conversion kind = Conversion::forward;
        juce::uint8 unit = 0; // the oscillator or envelope
        juce::uint8 part = 0; // its parameter (engine_names' enums)
    };

    // The engine parameter at an engine index set to a value, which the
    // engine clamps to its range: the handlers' own way to the engine, open
    // whatever the pass-through of the calling thread.
    void writeEngine(int index, float value);

    // Parameter conversion (ParameterConversion.cpp). convertParameter is
    // parameterChanged by engine index; re-sends call it directly.
    void findConversionIndices();
    void convertParameter(int index, float value);
    void convertOscillatorParameter(int index, float value, const ConversionRule& rule);
    void convertEnvelopeParameter(int index, float value, const ConversionRule& rule);
    float currentValue(int index) const;
    float storedValue(int index) const;
    float hostValue(int index, bool current) const;
    float barMilliseconds() const;

    // MIDI to voices (VoiceAssignment.cpp).
    void handleMidi(const juce::MidiBuffer& midiMessages);
    void releaseShortNotes();
    void activatePendingNotes();
    void activateSlot(int slot);
    void markNotesGivenAVoice();
    void waitOnceMore(int slot);
    void releaseSlot(int slot);
    void swapSlots(int a, int b);
    int freeSlot() const;
    bool anyVoiceResting() const;
    void noteOn(int note, int velocity);
    void noteOff(int note);
    void compactVoices();
    void giveFreeVoicesToOldestNotes(int previousCount);
    void resendVoiceParameters();

    // State restore: the engine follows the restored parameter tree.
    void restoreEngineFromParameterTree();

    // Block processing.
    void applyRequestedEngineReset();
    void applyRequestedVoiceCount();
    void readHostTempo();
    void resendTempoDependentChoices();
    void renderEngine(juce::AudioBuffer<float>& buffer);

    int noteParamIndex = 0;     // engine index of "noteA"
    int voiceSlotCount = 0;     // engine voices: "noteA" .. "noteZZZ"
    int velocityParamIndex = 0; // engine index of "velA"

    // Engine indices found once by name (engine_names).
    int oscillatorIndex[engine_names::oscillatorCount][engine_names::oscillatorParameterCount] = {};
    int syncPulseIndex[engine_names::oscillatorCount] = {};
    int envelopeIndex[engine_names::envelopeCount][engine_names::envelopeParameterCount] = {};
    int tempoIndex = 0;
    int pitchWheelIndex = 0;
    int lastTreeEngineIndex = 0; // the engine index of the last name a state restore converts

    // Per engine index: its conversion, its host parameter's value in the
    // tree (null for internal names) and its position in programParameterIds (-1).
    std::array<ConversionRule, ep::count> conversionRules {};
    std::array<std::atomic<float>*, ep::count> treeValues {};
    std::array<int, ep::count> hostPositions {};

    // Written by conversion on whichever thread changes a parameter, read on
    // others: each is one whole word.
    std::atomic<int> tempoBpm { 120 }; // whole beats per minute, at least 1
    std::atomic<bool> lfoSyncOn[engine_names::oscillatorCount] = {};
    std::atomic<float> envelopeLoopFactor[engine_names::envelopeCount] = {};
    std::atomic<int> requestedVoiceCount { 1 }; // "AAPolo"'s count, applied at the next block
    std::atomic<bool> engineResetRequested { false }; // carried out at the next block

    // The audio thread's own. A slot holds a note waiting for activation
    // (pending) or one with a voice or waiting for one (voice tables), never
    // both; whatever it holds carries the number of its note-on in the order
    // of arrival (noteArrival), and a note moving to another slot takes
    // everything with it.
    static constexpr int noteSlots = 128;
    int lastTempoBpm = 0;
    int voiceCount = 1;
    bool oscSyncTrigger[engine_names::oscillatorCount] = {};
    bool notesPending = false;
    float pendingNotes[noteSlots] = {};
    float pendingVelocities[noteSlots] = {};
    float voiceNotes[noteSlots] = {};
    float voiceVelocities[noteSlots] = {};
    std::uint64_t noteArrival[noteSlots] = {};
    std::uint64_t noteOnsTaken = 0; // counts the note-ons taken into a slot
    // A note with a voice or waiting for one that the engine has rendered in
    // some block: its key-up ends it at that block start, wherever it is.
    bool noteHeard[noteSlots] = {};
    // A note released before the engine has heard it: its key went up while
    // it was pending (pendingRelease), or in the block whose start gave it
    // its voice (startedThisBlock). It keeps its voice through one block and
    // is released at the next block start (releaseAtBlockStart); the voice
    // it leaves stays free for that block (restingVoice), so that the next
    // note on it starts afresh.
    enum PendingRelease : juce::uint8
    {
        keyHeld,
        keyReleased,
        keyReleasedAndWaited // found no voice once, while one was resting
    };
    PendingRelease pendingRelease[noteSlots] = {};
    bool startedThisBlock[noteSlots] = {};
    bool releaseAtBlockStart[noteSlots] = {};
    bool restingVoice[noteSlots] = {};

    // The threads whose pass-through is open, one place each, with how many
    // updates each has open. No thread-local storage: in a module that a host
    // loads, a thread's first touch of it allocates. A place is claimed and
    // given back only by its own thread, so none of this takes a lock.
    struct Holder
    {
        std::atomic<juce::Thread::ThreadID> thread { nullptr };
        int depth = 0; // touched only by the thread that holds the place
    };
    static constexpr int holderPlaces = 16;
    mutable std::array<Holder, holderPlaces> passThroughHolders;

    std::atomic<int> currentProgram { 0 };
    int numPrograms = 1; // fixed at construction
    std::mutex programNotLoadedLock;
    std::optional<ProgramNotLoaded> programNotLoaded; // guarded by programNotLoadedLock

    // After a program change that loaded nothing, the host is told, from the
    // message thread, to read the current program again: JUCE's VST 3
    // wrapper keeps the program it was asked for until then.
    struct ProgramReadBack : juce::AsyncUpdater
    {
        explicit ProgramReadBack(TovkAudioProcessor& p) : processor(p) {}
        void handleAsyncUpdate() override;
        TovkAudioProcessor& processor;
    };
    ProgramReadBack programReadBack { *this };

    // State save and restore run on the host's threads and the message thread
    // (preset loads), one at a time; a program change restores a state inside.
    std::recursive_mutex stateMutex;
    juce::File presetDirectoryFile;          // the preset folder of the first restore
    bool firstStateRestorePending = true;    // only the first restore applies theme and folder
    bool skipThemeAndPresetDirectory = false;

    juce::StringArray programParameterIds; // the host IDs in layout order
    std::array<std::atomic<float>, hostParameterCount> lastParameterValues {}; // one per ID: the last value received

    // Whether the engine plays at the rate of the last prepareToPlay
    // (SynthEngine::playsAt); at any other the instrument is silent.
    bool rateIsPlayable = false;

    // The engine's input (never filled) and its left and right output. They
    // exist from the first prepareToPlay on, start cleared and only ever grow.
    int allocatedBlockSize = 0;
    std::array<std::unique_ptr<double[]>, 3> engineBuffers;
    double* engineInputs[1] = {};
    double* engineOutputs[2] = {};

public:
    // Declared last: the engine goes first when the processor is destroyed,
    // then the preset manager.
    PresetManager presetManager;
    std::unique_ptr<SynthEngine, EngineDeleter> engineState;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TovkAudioProcessor)
};

// The instrument's editor for a processor, or null when there is no memory
// for one. The editor's code defines it, so that the processor needs none of
// the editor's headers.
juce::AudioProcessorEditor* createInstrumentEditor(TovkAudioProcessor& processor);
