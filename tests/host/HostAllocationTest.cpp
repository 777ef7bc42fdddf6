// The audio thread's allocations as a host sees them: the loaded module,
// blocks on one thread and then on fresh threads. What the audio thread
// takes is counted where every allocation ends, in the C library's allocator,
// so that the loader's own (a module's thread-local storage) counts too.
#include "HostedPlugin.h"

#include "../CountedAllocations.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
using counted_allocations::allocations;
using counted_allocations::CountAllocations;
constexpr bool allocationsCounted = counted_allocations::countsCLibrary;

struct TempoPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm.load());
        info.setIsPlaying(true);
        return info;
    }

    std::atomic<double> bpm { 120.0 };
};

juce::AudioProcessorParameter& parameterNamed(juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (juce::AudioProcessorParameter* parameter : instance.getParameters())
        if (parameter->getName(1024) == name)
            return *parameter;
    throw std::runtime_error(("no parameter " + name).toStdString());
}

// A choice parameter's normalised value for one of its items.
float item(const juce::AudioProcessorParameter& parameter, int index)
{
    return static_cast<float>(index) / static_cast<float>(parameter.getNumSteps() - 1);
}
} // namespace

// After the first block, what a block takes on the audio thread is the VST 3
// wrapper's copy of each input bus's channel mapping and nothing else, on
// whichever thread the host plays it, the first block of a fresh thread
// included. Every block brings notes, a new tempo (so that every synced time
// is sent again) and host automation; before each fresh thread starts, the
// host's other thread changes the voice count and a glide sync.
TEST_F(HostedPlugin, NoBlockAllocatesMoreThanTheWrappersCopyOnAnyThread)
{
    if (!allocationsCounted)
        GTEST_SKIP() << "allocations are counted with the C library's allocator only";

    constexpr int blockSize = 256;
    std::unique_ptr<juce::AudioPluginInstance> instance = createInstance(44100.0, blockSize);
    ASSERT_NE(instance, nullptr);
    TempoPlayHead playHead;
    instance->setPlayHead(&playHead);
    instance->prepareToPlay(44100.0, blockSize);
    juce::AudioProcessorParameter& voices = parameterNamed(*instance, "Mono/Poly");
    juce::AudioProcessorParameter& glideSync = parameterNamed(*instance, "OSC 2 Glide (synced)");
    juce::AudioProcessorParameter& release = parameterNamed(*instance, "OSC 2 Vol Release");
    parameterNamed(*instance, "OSC 2 LFO Sync").setValueNotifyingHost(1.0f);
    parameterNamed(*instance, "OSC 1 Vol Env Loop").setValueNotifyingHost(0.5f);

    const int channels = std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(1024);

    // One block with notes, a tempo and automation; returns what it allocated.
    const auto block = [&](int round, int b) {
        const int note = 40 + 4 * round + b;
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8 { 100 }), 0);
        midi.addEvent(juce::MidiMessage::noteOff(1, note - 2), 0);
        playHead.bpm = 100.0 + 10.0 * round + b;
        allocations = 0;
        {
            const CountAllocations count;
            release.setValue(0.1f * static_cast<float>(b + 1)); // automation on the audio thread
            instance->processBlock(buffer, midi);
        }
        return allocations.load();
    };
    block(0, 0); // the first block, where the host's own queues take their size

    const int wrapperCopies = instance->getBusCount(true);
    constexpr int blocksPerThread = 3;
    const auto play = [&](int round) {
        std::array<int, blocksPerThread> counts {};
        for (int b = 0; b < blocksPerThread; ++b)
            counts[static_cast<size_t>(b)] = block(round, b + 1);
        return counts;
    };

    std::vector<std::array<int, blocksPerThread>> rounds { play(0) };
    for (int round = 1; round <= 2; ++round)
    {
        voices.setValueNotifyingHost(item(voices, 2 * round + 1));
        glideSync.setValueNotifyingHost(item(glideSync, round + 4));
        std::thread([&] { rounds.push_back(play(round)); }).join();
    }

    for (size_t round = 0; round < rounds.size(); ++round)
        for (int block = 0; block < blocksPerThread; ++block)
            EXPECT_LE(rounds[round][static_cast<size_t>(block)], wrapperCopies) << "thread " << round << ", block " << block;
    EXPECT_GT(buffer.getMagnitude(0, 0, blockSize), 0.0f);
}
