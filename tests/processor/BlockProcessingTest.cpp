// Block processing when the host misbehaves: blocks before preparation or
// larger than prepared, an engine in error, rates the engine does not play
// at, unusable tempi, and a voice count changed on another thread while the
// audio thread plays.
#include "ProcessorProbe.h"
#include "../CountedAllocations.h"
#include "../Silence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
using counted_allocations::allocations;
using counted_allocations::CountAllocations;
using counted_allocations::counting;
// Without the C library's functions replaced, operator new counts.
constexpr bool countedInNew = !counted_allocations::countsCLibrary;
} // namespace

// Every ordinary form of new and delete is replaced together, so that memory
// always goes back the way it came (the sanitizers check that).
void* operator new(std::size_t size)
{
    if (countedInNew && counting())
        ++allocations;
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (countedInNew && counting())
        ++allocations;
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace
{
// A held A4 through blocks of `blockSize` after a first block of 512 that
// carries the note-on; the left channel from the note's start on.
std::vector<float> heldNote(int preparedSize, int blockSize, int frames)
{
    PlayingProcessor p(preparedSize);
    p.block({ juce::MidiMessage::noteOn(1, 69, juce::uint8 { 100 }) }, 512);
    std::vector<float> out;
    while (static_cast<int>(out.size()) < frames)
    {
        const std::vector<float> block = p.block({}, blockSize);
        out.insert(out.end(), block.begin(), block.end());
    }
    out.resize(static_cast<size_t>(frames));
    return out;
}
} // namespace

TEST(BlockProcessing, ABlockBeforePreparationIsClearedWithoutRunningTheEngine)
{
    TovkAudioProcessor processor;
    ASSERT_TRUE(processor.enableAllBuses());
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    buffer.setSample(0, 10, 0.5f);
    buffer.setSample(1, 200, -0.5f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8 { 100 }), 0);

    processor.processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);
    EXPECT_EQ(processor.engineState->errorCode, SynthEngine::noError); // no sticky "missing buffer"
}

// A block larger than prepared renders in slices of the prepared size, with
// the same sound as blocks of the prepared size.
TEST(BlockProcessing, ABlockLargerThanPreparedRendersInSlices)
{
    const int frames = 3 * 8192;
    const std::vector<float> reference = heldNote(512, 512, frames);
    ASSERT_GT(*std::max_element(reference.begin(), reference.end()), 0.01f);
    EXPECT_EQ(heldNote(512, 8192, frames), reference);
    EXPECT_EQ(heldNote(512, 700, frames), reference); // slices of 512 and 188
}

// After an engine error the last good block must not play on.
TEST(BlockProcessing, AnEngineErrorGivesSilentBlocks)
{
    PlayingProcessor p(256);
    p.block({ juce::MidiMessage::noteOn(1, 69, juce::uint8 { 100 }) });
    EXPECT_FALSE(isSilent(p.block()));

    p.processor.engineState->errorCode = SynthEngine::budgetExhausted;
    EXPECT_TRUE(isSilent(p.block()));
    EXPECT_TRUE(isSilent(p.block({}, 1000))); // in every slice

    // Grown buffers start cleared.
    p.processor.prepareToPlay(44100.0, 4096);
    const double* left = TovkAudioProcessorProbe::leftOutput(p.processor);
    EXPECT_TRUE(std::all_of(left, left + 4096, [](double s) { return s == 0.0; }));
}

// The tempo is taken only when the play head reports a finite one of at
// least 1 beat per minute; a huge one is bounded before it becomes a whole
// number. Synced times follow it (here a glide of a quarter bar, 60000 / tempo ms).
// The engine plays at rates from 25 Hz to 882 kHz. At any other rate a host
// might announce, the instrument is silent and the engine says so, once per
// preparation; whatever the rate, every sample is a finite number.
TEST(BlockProcessing, SoundsOnlyAtTheRatesTheEnginePlaysAt)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double rate;
        bool plays;
    } cases[] = { { 0.0, false },     { -48000.0, false }, { nan, false },    { inf, false },    { -inf, false },
                  { 1.0, false },     { 10.0, false },     { 20.0, false },   { 24.0, false },   { 24.999, false },
                  { 25.0, true },     { 44100.0, true },   { 48000.0, true }, { 96000.0, true }, { 192000.0, true },
                  { 882000.0, true }, { 882001.0, false }, { 1.0e7, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz");
        std::vector<float> out;
        testing::internal::CaptureStderr();
        {
            PlayingProcessor p(512, c.rate);
            p.block({ juce::MidiMessage::noteOn(1, 69, juce::uint8 { 100 }) });
            for (int b = 0; b < 40; ++b)
            {
                const std::vector<float> block = p.block();
                out.insert(out.end(), block.begin(), block.end());
            }
        }
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string message = "sample rate out of range";
        int times = 0;
        for (size_t at = said.find(message); at != std::string::npos; at = said.find(message, at + 1))
            ++times;

        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return std::isfinite(s); }));
        EXPECT_EQ(isSilent(out), !c.plays);
        EXPECT_EQ(times, c.plays ? 0 : 1);
    }
}

// A slice in which the engine gives a sample that is not finite in single
// precision comes out silent, without an allocation; the slices around it
// carry the engine's output. The fixture: an engine moved behind the
// processor's back to a rate at which its envelopes run away.
TEST(BlockProcessing, ASliceWithANonFiniteSampleComesOutSilent)
{
    PlayingProcessor p(512, 48000.0);
    p.block({ juce::MidiMessage::noteOn(1, 69, juce::uint8 { 100 }) });

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    const int allocationsBefore = allocations.load();
    int silenced = 0, sounding = 0;
    for (int b = 0; b < 40; ++b)
    {
        if (b == 4)
            SynthEngine::setSampleRate(p.processor.engineState.get(), 10.0, 512);
        {
            const CountAllocations count;
            p.processor.processBlock(buffer, midi);
        }

        const double* engineOutput[] = { TovkAudioProcessorProbe::leftOutput(p.processor),
                                         TovkAudioProcessorProbe::rightOutput(p.processor) };
        bool finite = true;
        for (const double* channel : engineOutput)
            for (int i = 0; i < 512; ++i)
                finite = finite && std::isfinite(static_cast<float>(channel[i]));
        if (!finite)
        {
            ++silenced;
            EXPECT_TRUE(isSilent(buffer)) << "block " << b;
            continue;
        }
        ++sounding;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ(buffer.getSample(c, i), static_cast<float>(engineOutput[c][i])) << "block " << b;
    }
    EXPECT_GT(silenced, 0);
    EXPECT_GT(sounding, 0);
    EXPECT_EQ(allocations.load(), allocationsBefore);
}

TEST(BlockProcessing, TakesOnlyUsableHostTempi)
{
    PlayingProcessor p;
    p.set("AAGlideSync", 8); // "1/4"

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        juce::Optional<double> reported;
        double glide, midiBpm;
    } cases[] = {
        { 120.9, 500.0, 120 },            // whole beats per minute: 120
        { 60.0, 1000.0, 60 },
        { 0.0, 1000.0, 60 },              // kept
        { -30.0, 1000.0, 60 },
        { nan, 1000.0, 60 },
        { infinity, 1000.0, 60 },
        { juce::nullopt, 1000.0, 60 },    // a play head without a tempo
        { 1200.0, 50.0, 999 },            // synced times follow, the engine's tempo stops at 999
        { 1.0e300, 0.6, 999 },            // bounded at 100000
        { 1.0, 60000.0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.reported.hasValue() ? *c.reported : -1.0));
        p.playHead.bpm = c.reported;
        p.block();
        EXPECT_FLOAT_EQ(static_cast<float>(p.engine(ep::AAGlide)), static_cast<float>(c.glide));
        EXPECT_EQ(p.engine(ep::midiBPM), c.midiBpm);
    }
}

// The re-send follows whole-number tempo changes only.
TEST(BlockProcessing, ResendsWhenTheWholeNumberTempoChanges)
{
    PlayingProcessor p;
    p.set("AAGlideSync", 8); // "1/4"
    p.playHead.bpm = 120.2;
    p.block();
    EXPECT_FLOAT_EQ(static_cast<float>(p.engine(ep::AAGlide)), 500.0f);

    setEngineValue(p.processor, ep::AAGlide, 1.0f); // marks whether the next blocks re-send
    p.playHead.bpm = 120.9;
    p.block();
    EXPECT_EQ(p.engine(ep::AAGlide), 1.0);

    p.playHead.bpm = 121.0;
    p.block();
    EXPECT_FLOAT_EQ(static_cast<float>(p.engine(ep::AAGlide)), 60000.0f / 121.0f);
}

// A voice count chosen on another thread reaches the voices only when the
// audio thread starts its next block, so the held notes stay consistent.
TEST(BlockProcessing, AVoiceCountFromAnotherThreadWaitsForTheNextBlock)
{
    PlayingProcessor p;
    p.set("AAPolo", 7); // 8 voices
    std::vector<juce::MidiMessage> chord;
    for (int i = 0; i < 8; ++i)
        chord.push_back(juce::MidiMessage::noteOn(1, 50 + i, juce::uint8 { 100 }));
    p.block(chord);
    p.block();

    std::thread([&] { p.set("AAPolo", 3); }).join(); // 4 voices, chosen on the editor's thread
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(p.engine(ep::velA + v), 100.0) << v; // nothing touched the voices yet

    p.block();
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(p.engine(ep::velA + v), v < 4 ? 100.0 : 0.0) << v;

    p.block({ juce::MidiMessage::noteOff(1, 50) }); // voice A takes the lowest waiting note
    EXPECT_EQ(p.engine(ep::noteA), 54.0);
    EXPECT_EQ(p.engine(ep::velA), 100.0);
}

// The audio thread's work allocates nothing: blocks with notes, the pitch
// wheel, tempo changes with their re-sends, sync pulses, a new voice count,
// slices of a long block, host automation arriving on the audio thread, and
// an engine reset asked for by the preset strip's init button.
TEST(BlockProcessing, TheAudioThreadAllocatesNothing)
{
    PlayingProcessor p(256);
    p.set("AAOscASync", 1);
    p.set("AAGlideSync", 3);
    p.set("OscApitchLoop", 6);
    const juce::String glide("AAGlide"), attack("AAAmpAttack"), polo("AAPolo"), loop("AAFilterLoop");
    juce::AudioBuffer<float> buffer(2, 1024);
    juce::MidiBuffer midi;
    midi.ensureSize(1024);

    const std::vector<std::vector<juce::MidiMessage>> blocks = {
        { juce::MidiMessage::noteOn(1, 60, juce::uint8 { 100 }), juce::MidiMessage::noteOn(1, 64, juce::uint8 { 90 }) },
        { juce::MidiMessage::pitchWheel(1, 12000) },
        { juce::MidiMessage::noteOff(1, 60), juce::MidiMessage::noteOn(1, 67, juce::uint8 { 80 }) },
        {},
    };
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        midi.clear();
        for (const juce::MidiMessage& event : blocks[b])
            midi.addEvent(event, 0);
        p.playHead.bpm = 90.0 + 10.0 * static_cast<double>(b);
        if (b == 2)
            p.processor.requestEngineReset();

        const CountAllocations count;
        p.processor.parameterChanged(glide, 100.0f + static_cast<float>(b));
        p.processor.parameterChanged(attack, 20.0f);
        p.processor.parameterChanged(loop, static_cast<float>(b));
        p.processor.parameterChanged(polo, static_cast<float>(b));
        p.processor.processBlock(buffer, midi);
    }
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(buffer.getMagnitude(0, 0, 1024), 0.0f);
}

// No block allocates after the first, whichever thread plays it: a host may
// move its audio work to another thread at any time, and a thread's first
// block is where storage that is taken per thread would show. Before each
// audio thread starts, the editor's thread (this one) changes the voice count
// and a synced glide, so that the new thread's first block applies a voice
// count and, with a new tempo, re-sends every synced time; every block brings
// notes, the pitch wheel and host automation, which reaches the processor
// on the audio thread through the parameter tree.
TEST(BlockProcessing, NoBlockAllocatesAfterTheFirstOnAnyThread)
{
    PlayingProcessor p(256);
    p.set("AAOscASync", 1);
    p.set("OscBSync", 1);
    p.set("OscAvolLoop", 4);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize(1024);
    p.processor.processBlock(buffer, midi); // the first block

    // Host automation as the wrapper brings it: a parameter object set on the audio thread.
    juce::RangedAudioParameter* glide = p.processor.valueTreeState.getParameter("GlideB");
    juce::RangedAudioParameter* release = p.processor.valueTreeState.getParameter("OscBvolRelease");
    juce::RangedAudioParameter* speedSync = p.processor.valueTreeState.getParameter("OscBspeedSync");
    const auto automate = [](juce::RangedAudioParameter& parameter, float plain) {
        parameter.setValueNotifyingHost(parameter.convertTo0to1(plain));
    };

    constexpr int blocksPerThread = 3;
    using Counts = std::array<int, blocksPerThread>;
    const auto play = [&](int round) {
        Counts counts {};
        for (int b = 0; b < blocksPerThread; ++b)
        {
            const int note = 40 + 4 * round + b;
            midi.clear();
            midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8 { 100 }), 0);
            midi.addEvent(juce::MidiMessage::noteOff(1, note - 2), 0);
            midi.addEvent(juce::MidiMessage::pitchWheel(1, 4000 + 1000 * b), 0);
            p.playHead.bpm = 100.0 + 10.0 * round + b; // a new whole tempo every block

            allocations = 0;
            {
                const CountAllocations count;
                automate(*glide, 50.0f + static_cast<float>(b));
                automate(*release, 10.0f * static_cast<float>(b + 1));
                automate(*speedSync, static_cast<float>(b + 1));
                p.processor.processBlock(buffer, midi);
            }
            counts[static_cast<size_t>(b)] = allocations.load();
        }
        return counts;
    };

    std::vector<Counts> rounds { play(0) }; // on this thread, after its first block
    for (int round = 1; round <= 2; ++round)
    {
        p.set("AAPolo", static_cast<float>(2 * round + 1));
        p.set("GlideSyncB", static_cast<float>(round + 4));
        std::thread([&] { rounds.push_back(play(round)); }).join(); // a fresh thread, its first block counted
    }

    for (size_t round = 0; round < rounds.size(); ++round)
        EXPECT_EQ(rounds[round], Counts {}) << "thread " << round;
    EXPECT_EQ(TovkAudioProcessorProbe::voiceCount(p.processor), 6);
    EXPECT_GT(buffer.getMagnitude(0, 0, 256), 0.0f);
}
