// The index-based operations: host indices for the IDs, engine indices for
// names, mapped values and the gated setter.
#include "ProcessorProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")

namespace
{
constexpr int cutoff = ep::AACutoff; // engine range 30 .. 22000, reset value 22000
} // namespace

TEST(IndexParameterAccess, HostIndicesAnswerTheLayoutIds)
{
    TovkAudioProcessor processor;
    EXPECT_EQ(processor.getNumParameters(), hostParameterCount);
    EXPECT_EQ(processor.getNumParameters(), processor.getParameters().size());

    // Past the layout an index answers itself.
    const std::pair<int, juce::String> cases[] = {
        { 0, "AADetune" }, { 12, "AAOscApitch" }, { 45, "AACutoff" }, { 63, "Drive" }, { hostParameterCount - 1, "AAPolo" },
        { hostParameterCount, juce::String(hostParameterCount) }, { -1, "-1" },
    };
    for (const auto& [index, id] : cases)
        EXPECT_EQ(processor.getParameterID(index), id) << index;
}

TEST(IndexParameterAccess, EngineIndicesAnswerTheEngineNames)
{
    TovkAudioProcessor processor;
    const std::pair<int, const char*> cases[] = {
        { 0, "AAAmpAttack" }, { ep::noteA, "noteA" }, { ep::velA, "velA" }, { ep::count - 1, "ymidiB" },
        { ep::count, "" },    { -1, "" },
    };
    for (const auto& [index, name] : cases)
        EXPECT_EQ(processor.getParameterName(index), name) << index;
}

// The engine value on 0 .. 1 of the engine range, unclamped, and its text.
TEST(IndexParameterAccess, ValuesMapOntoTheEngineRange)
{
    TovkAudioProcessor processor;
    const struct
    {
        int index;
        float value;
        const char* text;
    } cases[] = {
        { ep::AAAmpSustain, 0.5f, "0.5 " },         // the host's default 0.5 of 0 .. 1
        { cutoff, 1.0f, "1 " },                     // at its maximum
        { ep::midiBPM, -0.001002004f, "-0.001002 " }, // reset 0 lies below its range 1 .. 999
        { ep::count, 0.0f, "0 " },
        { -1, 0.0f, "0 " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_FLOAT_EQ(processor.getParameter(c.index), c.value);
        EXPECT_EQ(processor.getParameterText(c.index), c.text);
    }
}

TEST(IndexParameterAccess, SetterWritesOnlyInsideTheProcessorsOwnUpdates)
{
    TovkAudioProcessor processor;
    TovkAudioProcessor other;

    processor.setParameter(cutoff, 1000.0f); // a host's call
    EXPECT_EQ(engineValue(processor, cutoff), 22000.0);

    {
        const TovkAudioProcessor::InternalParameterUpdate update(processor);
        processor.setParameter(cutoff, 1000.0f);
        EXPECT_EQ(engineValue(processor, cutoff), 1000.0);

        {
            const TovkAudioProcessor::InternalParameterUpdate nested(processor);
            processor.setParameter(cutoff, 2000.0f);
        }
        processor.setParameter(cutoff, 3000.0f); // the nested update left it open
        EXPECT_EQ(engineValue(processor, cutoff), 3000.0);

        other.setParameter(cutoff, 1000.0f); // open for this processor only
        EXPECT_EQ(engineValue(other, cutoff), 22000.0);

        processor.setParameter(cutoff, 1.0e9f); // the engine clamps
        EXPECT_EQ(engineValue(processor, cutoff), 22000.0);
        processor.setParameter(-1, 5.0f);
        processor.setParameter(ep::count, 5.0f);
    }
    EXPECT_EQ(engineValue(processor, ep::AAAmpAttack), 5.0); // untouched by index -1
    EXPECT_EQ(engineValue(processor, ep::ymidiB), 0.0);      // untouched by index ep::count

    processor.setParameter(cutoff, 1000.0f);
    EXPECT_EQ(engineValue(processor, cutoff), 22000.0);
}

// One thread's open update neither lets another thread's call through nor
// blocks another thread's own update.
TEST(IndexParameterAccess, TheUpdateBelongsToTheThreadThatOpenedIt)
{
    TovkAudioProcessor processor;
    const TovkAudioProcessor::InternalParameterUpdate update(processor);

    std::thread([&] { processor.setParameter(cutoff, 1000.0f); }).join();
    EXPECT_EQ(engineValue(processor, cutoff), 22000.0);

    std::thread([&] {
        const TovkAudioProcessor::InternalParameterUpdate own(processor);
        processor.setParameter(cutoff, 1000.0f);
    }).join();
    EXPECT_EQ(engineValue(processor, cutoff), 1000.0);

    processor.setParameter(cutoff, 2000.0f); // still open here
    EXPECT_EQ(engineValue(processor, cutoff), 2000.0);
}

// However many threads hold an update at once, a parameter change still
// reaches the engine, and a host's call of the setter on a thread that holds
// none stays ignored.
TEST(IndexParameterAccess, ChangesReachTheEngineWhileManyThreadsHoldUpdates)
{
    TovkAudioProcessor processor;
    constexpr int holders = 40;
    std::atomic<int> holding { 0 };
    std::atomic<bool> release { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < holders; ++t)
        threads.emplace_back([&] {
            const TovkAudioProcessor::InternalParameterUpdate update(processor);
            ++holding;
            while (!release)
                std::this_thread::yield();
        });
    while (holding < holders)
        std::this_thread::yield();

    processor.setParameter(cutoff, 1000.0f); // a host's call
    EXPECT_EQ(engineValue(processor, cutoff), 22000.0);
    setHostValue(processor, "AACutoff", 2000.0f);
    EXPECT_NEAR(engineValue(processor, cutoff), 2000.0, 1.0e-3);
    setHostValue(processor, "AAOscAvol", -10.0f); // a converted one: 6 dB lower in the engine
    EXPECT_NEAR(engineValue(processor, ep::AAOscAvol), -16.0, 1.0e-3);

    release = true;
    for (std::thread& thread : threads)
        thread.join();
    processor.setParameter(cutoff, 1000.0f);
    EXPECT_NEAR(engineValue(processor, cutoff), 2000.0, 1.0e-3);
    setEngineValue(processor, cutoff, 3000.0f); // a place is free again
    EXPECT_EQ(engineValue(processor, cutoff), 3000.0);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
