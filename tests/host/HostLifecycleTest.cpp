// An instance's life as a host leads it: created, prepared at two rates, run
// for a few blocks, destroyed.
#include "HostedPlugin.h"
#include "../Silence.h"

#if defined(__SANITIZE_ADDRESS__)
 #include <sanitizer/lsan_interface.h>
#endif

namespace
{

// Runs blocks without MIDI; the engine's voices are all silent then.
void expectSilentBlocks(juce::AudioPluginInstance& instance, int blockSize)
{
    juce::AudioBuffer<float> buffer(std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()),
                                    blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        buffer.setSample(0, 0, 0.5f); // whatever the host leaves in the buffer is replaced
        instance.processBlock(buffer, midi);
        EXPECT_TRUE(isSilent(buffer)) << "block " << block;
    }
}
} // namespace

TEST_F(HostedPlugin, RunsSilentBlocksAtTwoRatesAndLeavesNothingBehind)
{
    {
        const auto instance = createInstance(44100.0, 512);
        ASSERT_NE(instance, nullptr);

        instance->prepareToPlay(44100.0, 512);
        ASSERT_EQ(instance->getTotalNumOutputChannels(), 2);
        expectSilentBlocks(*instance, 512);
        instance->releaseResources();

        instance->prepareToPlay(96000.0, 256);
        expectSilentBlocks(*instance, 256);
        instance->releaseResources();
    }

#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the destroyed instance leaked memory";
#endif
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
// A prepared, idle instance costs a host little memory: its delay rings are
// as long as the rate needs (3 MiB in all at 48 kHz). Of the 16 MiB allowed,
// about a quarter is the framework's own.
TEST_F(HostedPlugin, APreparedIdleInstanceAddsAtMostSixteenMiB)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    for (int n = 0; n < 3; ++n)
    {
        const long long before = residentBytes();
        instances.push_back(createInstance(48000.0, 512));
        ASSERT_NE(instances.back(), nullptr);
        instances.back()->prepareToPlay(48000.0, 512);
        expectSilentBlocks(*instances.back(), 512);
        const long long added = residentBytes() - before;
        EXPECT_LE(added, 16ll << 20) << "instance " << n << " added " << added / 1024 << " KiB";
    }
}
#endif
