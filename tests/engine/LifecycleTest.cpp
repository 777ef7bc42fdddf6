#include "EngineFixture.h"
#include "TestAllocator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Lifecycle = EngineTest;

void expectStartState(const SynthEngine& e)
{
    EXPECT_EQ(e.errorCode, 0);
    for (const EngineVoice& v : e.voices)
    {
        EXPECT_EQ(v.gateFlag, 0.0);
        EXPECT_EQ(v.activeFlag, 0.0);
        for (int o = 0; o < oscillatorsPerVoice; ++o)
        {
            EXPECT_EQ(v.pitchEnvelope[o].smoothedSustain, 0.5);
            EXPECT_EQ(v.volumeEnvelope[o].smoothedSustain, 0.5);
            EXPECT_EQ(v.pitchEnvelope[o].attackDecayLevel, 0.0);
            EXPECT_EQ(v.core[o].oversampling, 4.0);
            EXPECT_EQ(v.core[o].phase, 0.0);
            EXPECT_EQ(v.oscillator[o].level, 0.0);
            EXPECT_EQ(v.detune[o].ratio, 0.0);
            EXPECT_EQ(v.detune[o].up.taps[1].windowLength, 0.0);
        }
        EXPECT_EQ(v.filterEnvelope.smoothedSustain, 0.5);
        EXPECT_EQ(v.amp.smoothedSustain, 0.5);
        EXPECT_EQ(v.amp.latchedVelocity, 1.0);
        EXPECT_EQ(v.amp.smoothedGain, 0.0);
        EXPECT_EQ(v.filter.ladderLeft.stage4, 0.0);
        EXPECT_EQ(v.filter.highpassRight.y2, 0.0);
    }
    for (const DelayBuffer& d : e.delays)
    {
        ASSERT_NE(d.samples, nullptr);
        EXPECT_EQ(d.readIndex, 0);
        EXPECT_EQ(d.writeIndex, 0);
    }
}

// Disturbs every kind of state that reset must put back.
void disturb(SynthEngine* e)
{
    for (int32_t i = 0; i < ep::count; ++i)
        SynthEngine::setParameter(e, i, e->params[i].maximum);
    e->errorCode = 100;
    for (EngineVoice& v : e->voices)
    {
        v.gateFlag = v.activeFlag = 1.0;
        v.pitchEnvelope[1].smoothedSustain = 0.9;
        v.core[2].oversampling = 16;
        v.amp.latchedVelocity = 0.3;
        v.filter.ladderLeft.stage4 = 7;
        v.detune[0].up.taps[1].windowLength = 99;
    }
    for (DelayBuffer& d : e->delays)
    {
        for (int i = 0; i < 5; ++i)
            DelayBuffer::step(d);
        DelayBuffer::write(d, 0.5);
    }
}

TEST_F(Lifecycle, CreateFillsTheHeaderAndStartsAtTheDefaults)
{
    EXPECT_EQ(engine->sampleRate, 44100.0);
    EXPECT_EQ(engine->vectorSize, 1024);
    EXPECT_EQ(engine->inputCount, 1);
    EXPECT_EQ(engine->outputCount, 2);
    EXPECT_STREQ(engine->inputNames[0], "in1");
    EXPECT_STREQ(engine->outputNames[0], "out1");
    EXPECT_STREQ(engine->outputNames[1], "out2");
    EXPECT_EQ(engine->paramCount, 156);
    EXPECT_EQ(engine->rate, 44100.0);
    EXPECT_EQ(engine->invRate, 1.0 / 44100.0);
    EXPECT_EQ(engine->blockLength, 1024);
    EXPECT_EQ(get("midiBPM"), 0.0);
    EXPECT_EQ(get("AAAmpSustain"), 0.7);
    EXPECT_EQ(get("ampGate"), 0.666667);
    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(get(ep::velA + v), 0.0);
    expectStartState(*engine);
}

TEST_F(Lifecycle, ResetRestoresEverythingButTheHeader)
{
    disturb(engine);
    SynthEngine::reset(engine, 48000.0, 512);
    EXPECT_EQ(engine->rate, 48000.0);
    EXPECT_EQ(engine->invRate, 1.0 / 48000.0);
    EXPECT_EQ(engine->blockLength, 512);
    EXPECT_EQ(engine->sampleRate, 44100.0);
    EXPECT_EQ(engine->vectorSize, 1024);
    for (int32_t i = 0; i < ep::count; ++i)
        EXPECT_EQ(get(i), engine->params[i].defaultValue) << i;
    expectStartState(*engine);
    for (const DelayBuffer& d : engine->delays)
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(d.samples[i], 0.0);

    SynthEngine::resetState(engine);
    EXPECT_EQ(engine->rate, 44100.0);
    EXPECT_EQ(engine->blockLength, 1024);
}

TEST_F(Lifecycle, SetSampleRateKeepsSoundAndParameters)
{
    set("AACutoff", 1234.0);
    engine->voices[3].activeFlag = 1.0;
    engine->voices[3].core[0].phase = 0.25;
    engine->errorCode = 100;
    SynthEngine::setSampleRate(engine, 48000.0, 256);
    EXPECT_EQ(engine->sampleRate, 48000.0);
    EXPECT_EQ(engine->vectorSize, 256);
    EXPECT_EQ(engine->rate, 48000.0);
    EXPECT_EQ(engine->invRate, 1.0 / 48000.0);
    EXPECT_EQ(get("AACutoff"), 1234.0);
    EXPECT_EQ(engine->voices[3].activeFlag, 1.0);
    EXPECT_EQ(engine->voices[3].core[0].phase, 0.25);
    EXPECT_EQ(engine->errorCode, 100);
}

TEST_F(Lifecycle, ARateOfZeroGivesAZeroReciprocal)
{
    SynthEngine::setSampleRate(engine, 0.0, 256);
    EXPECT_EQ(engine->invRate, 0.0);
    SynthEngine::reset(engine, 0.0, 256);
    EXPECT_EQ(engine->invRate, 0.0);
}

TEST(LifecycleMemory, OnlyCreateAndNewRingLengthsAllocateAndDestroyReturnsEverything)
{
    TestAllocator memory;
    SynthEngine* e = SynthEngine::create(44100.0, memory.hooks());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(memory.allocations, 1 + 1 + 48 * 2); // record, table, each shifter's ring: block and samples
    EXPECT_EQ(e->ringSize, 8192);
    const int afterCreate = memory.allocations;

    disturb(e);
    SynthEngine::resetState(e);
    SynthEngine::resetState(e);
    SynthEngine::setSampleRate(e, 48000.0, 32); // the same rings
    EXPECT_EQ(memory.allocations, afterCreate);
    EXPECT_EQ(memory.releases, 0);

    SynthEngine::setSampleRate(e, 96000.0, 32);
    EXPECT_EQ(e->ringSize, 16384);
    SynthEngine::resetState(e);
    SynthEngine::setSampleRate(e, 22050.0, 32);
    EXPECT_EQ(e->ringSize, 4096);
    EXPECT_EQ(memory.allocations, afterCreate + 2 * 48 * 2);
    EXPECT_EQ(memory.releases, 2 * 48 * 2);

    SynthEngine::destroy(e);
    EXPECT_EQ(memory.releases, memory.allocations);
    EXPECT_EQ(memory.bytesHeld, 0);
}

TEST(LifecycleMemory, TwoResetsLeaveIdenticalState)
{
    SynthEngine* a = SynthEngine::create(44100.0);
    ASSERT_NE(a, nullptr);
    disturb(a);
    SynthEngine::reset(a, 48000.0, 512);
    const std::vector<double> firstParams(a->paramValues, a->paramValues + ep::count);
    std::vector<unsigned char> firstVoices(sizeof a->voices);
    std::memcpy(firstVoices.data(), a->voices, sizeof a->voices);
    SynthEngine::reset(a, 48000.0, 512);
    EXPECT_EQ(std::vector<double>(a->paramValues, a->paramValues + ep::count), firstParams);
    EXPECT_EQ(std::memcmp(firstVoices.data(), a->voices, sizeof a->voices), 0);
    SynthEngine::destroy(a);
}

struct FailureCase
{
    const char* what;
    std::function<bool(std::size_t bytes, int attempt)> refuse;
    const char* expectedMessages;
};

TEST(LifecycleMemory, FailedAllocationsMakeCreateFailCleanly)
{
    constexpr std::size_t ringBytes = 8192 * 8; // at 44.1 kHz
    const FailureCase cases[] = {
        { "record", [](std::size_t bytes, int) { return bytes == sizeof(SynthEngine); },
          "allocating [data]: out of memory\n" },
        { "table", [](std::size_t bytes, int) { return bytes == sizeof(EngineParamInfo) * ep::count; },
          "allocating [data]: out of memory\n" },
        { "a ring's block", [](std::size_t bytes, int attempt) { return bytes == sizeof(DataBlock) && attempt > 60; },
          "allocating [data]: out of memory\n" },
        // The 40th ring is refused; the 512-frame fallback succeeds but is too short.
        { "one ring, short fallback",
          [n = 0](std::size_t bytes, int) mutable { return bytes == ringBytes && ++n == 40; },
          "allocating [data]: out of memory\ndelay memory size error\n" },
        // Every ring is refused, and so are the fallbacks: the retry ends at 4 frames.
        { "no memory at all for rings", [](std::size_t bytes, int) { return bytes == ringBytes || bytes == 512 * 8 || bytes == 4 * 8; },
          "allocating [data]: out of memory\nallocating [data]: out of memory\n"
          "allocating [data]: out of memory\ndelay memory size error\n" },
    };
    for (const FailureCase& c : cases)
    {
        TestAllocator memory;
        memory.refuse = c.refuse;
        testing::internal::CaptureStderr();
        SynthEngine* e = SynthEngine::create(44100.0, memory.hooks());
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(e, nullptr) << c.what;
        EXPECT_EQ(memory.bytesHeld, 0) << c.what;
        EXPECT_EQ(memory.allocations, memory.releases) << c.what;
        EXPECT_EQ(messages.substr(0, std::string(c.expectedMessages).size()), c.expectedMessages) << c.what;
        if (e != nullptr)
            SynthEngine::destroy(e);
    }
}

// Renders `frames` in blocks of 512 and gives the left channel.
std::vector<double> renderLeft(SynthEngine* e, int32_t frames, int32_t* result = nullptr)
{
    std::vector<double> in(512), left(512, 9.0), right(512, 9.0), take;
    double* inputs[] = { in.data() };
    double* outputs[] = { left.data(), right.data() };
    for (int32_t done = 0; done < frames; done += 512)
    {
        const int32_t r = SynthEngine::perform(e, inputs, outputs, 512);
        if (result != nullptr)
            *result = r;
        take.insert(take.end(), left.begin(), left.end());
    }
    return take;
}

void detunedChord(SynthEngine* e)
{
    SynthEngine::setParameter(e, ep::AADetune, 0.7);
    SynthEngine::setParameter(e, ep::AAAmpSustain, 0.5);
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        SynthEngine::setParameter(e, ep::noteA + slot, 48 + 5 * slot);
        SynthEngine::setParameter(e, ep::velA + slot, 100);
    }
}

// The rings a rate needs cannot be had: the old ones stay, the engine is
// silent and says why, until a rate comes whose rings it has.
TEST(LifecycleMemory, ARateWhoseRingsCannotBeHadLeavesTheEngineSilentUntilOneCanBe)
{
    TestAllocator memory;
    SynthEngine* e = SynthEngine::create(48000.0, memory.hooks());
    ASSERT_NE(e, nullptr);
    detunedChord(e);
    renderLeft(e, 4096);
    const double* ring = e->delays[0].samples;

    memory.refuse = [](std::size_t bytes, int) { return bytes == 16384 * 8; };
    testing::internal::CaptureStderr();
    SynthEngine::setSampleRate(e, 96000.0, 512);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("delay memory size error\n"), std::string::npos) << messages;
    EXPECT_EQ(e->linesMissing, 1);
    EXPECT_EQ(e->ringSize, 8192);
    EXPECT_EQ(e->delays[0].samples, ring);
    EXPECT_EQ(memory.bytesHeld, static_cast<long long>(sizeof(SynthEngine) + sizeof(EngineParamInfo) * ep::count
                                                       + 48 * (sizeof(DataBlock) + 8192 * 8)));

    for (int pass = 0; pass < 2; ++pass) // a reset does not bring the sound back
    {
        int32_t result = 0;
        const std::vector<double> silent = renderLeft(e, 2048, &result);
        EXPECT_EQ(result, SynthEngine::missingBuffer);
        for (double x : silent)
            ASSERT_EQ(x, 0.0);
        SynthEngine::resetState(e);
        detunedChord(e);
    }

    memory.refuse = nullptr;
    SynthEngine::setSampleRate(e, 44100.0, 512);
    EXPECT_EQ(e->linesMissing, 0);
    int32_t result = -1;
    const std::vector<double> playing = renderLeft(e, 4096, &result);
    EXPECT_EQ(result, SynthEngine::noError);
    EXPECT_GT(*std::max_element(playing.begin(), playing.end()), 0.1);
    SynthEngine::destroy(e);
    EXPECT_EQ(memory.bytesHeld, 0);
}

// A rate that is not a positive number keeps the rings as they are, and the
// engine plays on without harm.
TEST(LifecycleMemory, RatesThatAreNotPositiveNumbersKeepTheRings)
{
    for (const double rate : { 0.0, -48000.0, std::nan(""), HUGE_VAL })
    {
        SynthEngine* e = SynthEngine::create(48000.0);
        ASSERT_NE(e, nullptr);
        detunedChord(e);
        renderLeft(e, 2048);
        const double* ring = e->delays[0].samples;
        SynthEngine::setSampleRate(e, rate, 512);
        EXPECT_EQ(e->ringSize, 8192) << rate;
        EXPECT_EQ(e->delays[0].samples, ring) << rate;
        EXPECT_EQ(e->linesMissing, 0) << rate;
        renderLeft(e, 8192);

        SynthEngine::resetState(e);
        SynthEngine::setSampleRate(e, 48000.0, 512);
        detunedChord(e);
        for (double x : renderLeft(e, 4096))
            ASSERT_TRUE(std::isfinite(x)) << rate;
        SynthEngine::destroy(e);
    }
}

// The engine plays soundly from 25 Hz to 882 kHz, and says so of a rate
// outside when it is set. At a rate that is not a positive, finite number it
// renders silence and unusableRate, and its shifters latch no window, so
// that back at a rate it plays at, it plays on as it was.
TEST(LifecycleRates, OutsideTheRatesItPlaysAtTheEngineSaysSoAndRendersNothingMeaningless)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double rate;
        bool plays;
        bool renders; // perform runs the kernels
    } cases[] = { { nan, false, false },     { -inf, false, false },     { -48000.0, false, false },
                  { 0.0, false, false },     { 1.0e-3, false, true },    { 24.999, false, true },
                  { 25.0, true, true },      { 48000.0, true, true },    { 882000.0, true, true },
                  { 882000.5, false, true }, { 1.0e300, false, true },   { inf, false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz");
        EXPECT_EQ(SynthEngine::playsAt(c.rate), c.plays);

        SynthEngine* e = SynthEngine::create(48000.0);
        ASSERT_NE(e, nullptr);
        testing::internal::CaptureStderr();
        SynthEngine::setSampleRate(e, c.rate, 512);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.plays ? "" : "sample rate out of range\n");

        if (!c.renders)
        {
            detunedChord(e); // the voices start at the unusable rate
            int32_t result = 0;
            const std::vector<double> silence = renderLeft(e, 4096, &result);
            EXPECT_EQ(result, SynthEngine::unusableRate);
            EXPECT_TRUE(std::all_of(silence.begin(), silence.end(), [](double x) { return x == 0.0; }));

            SynthEngine::setSampleRate(e, 48000.0, 512);
            const std::vector<double> sound = renderLeft(e, 8192, &result);
            EXPECT_EQ(result, SynthEngine::noError);
            EXPECT_TRUE(std::all_of(sound.begin(), sound.end(), [](double x) { return std::isfinite(x); }));
            EXPECT_GT(*std::max_element(sound.begin(), sound.end()), 0.01);
            for (const EngineVoice& voice : e->voices)
                for (const DetuneShifter& shifter : voice.detune)
                    for (const PitchShifter* pitch : { &shifter.down, &shifter.up })
                        for (const ShifterTap& tap : pitch->taps)
                            ASSERT_LE(tap.windowLength, PitchShifter::windowAt(48000.0));
        }
        SynthEngine::destroy(e);
    }
}

// Right at the lowest rate and above it, a held chord stays finite: the
// sustain smoothing overshoots its target there, but by less than its
// distance, and settles.
TEST(LifecycleRates, AtTheLowestRatesTheSoundStaysFinite)
{
    for (const double rate : { 25.0, 26.0, 49.9 })
    {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        SynthEngine* e = SynthEngine::create(48000.0);
        ASSERT_NE(e, nullptr);
        SynthEngine::setSampleRate(e, rate, 512);
        detunedChord(e);
        int32_t result = 0;
        const std::vector<double> sound = renderLeft(e, 12288, &result);
        EXPECT_EQ(result, SynthEngine::noError);
        EXPECT_TRUE(std::all_of(sound.begin(), sound.end(), [](double x) { return std::isfinite(x); }));
        EXPECT_TRUE(std::any_of(sound.begin(), sound.end(), [](double x) { return x != 0.0; }));
        SynthEngine::destroy(e);
    }
}

// Rings as long as the longest delay a tap can ask for: the window at the
// rate, or a longer one a tap latched at an earlier rate, until it latches
// again.
TEST(LifecycleMemory, RingsAreAsLongAsTheLongestWindowATapCanAskFor)
{
    struct Case
    {
        double rate;
        int32_t length;
    };
    SynthEngine* e = SynthEngine::create(44100.0);
    ASSERT_NE(e, nullptr);
    for (const Case c : { Case { 8000, 1024 }, Case { 20, 1024 }, Case { 44100, 8192 }, Case { 48000, 8192 },
                          Case { 88200, 16384 }, Case { 96000, 16384 }, Case { 192000, 32768 },
                          Case { 384000, 65536 }, Case { 1e6, 131072 } })
    {
        SynthEngine::setSampleRate(e, c.rate, 512);
        EXPECT_EQ(e->ringSize, c.length) << c.rate;
        for (const DelayBuffer& d : e->delays)
            ASSERT_EQ(DelayBuffer::ringSize(d), c.length) << c.rate;
    }

    SynthEngine::setSampleRate(e, 192000.0, 512);
    detunedChord(e);
    renderLeft(e, 8192); // the taps latch 19200-sample windows
    SynthEngine::setSampleRate(e, 48000.0, 512);
    EXPECT_EQ(e->ringSize, 32768);
    SynthEngine::resetState(e);
    SynthEngine::setSampleRate(e, 48000.0, 512);
    EXPECT_EQ(e->ringSize, 8192);
    SynthEngine::destroy(e);
}

// A note after a silence hears nothing of what its voice played before:
// the frames its shifters did not run count as silence written into their
// lines. Two engines play a note longer than a ring, its release, a silence
// longer than a window and a second note; the second engine forgets its
// voice's ring just before the second note, and both give the same bits.
TEST(LifecycleMemory, ANoteAfterASilenceHearsNothingOfTheNoteBefore)
{
    constexpr int32_t block = 512;
    constexpr int32_t window = 4800; // 100 ms at 48 kHz
    std::vector<double> takes[2];
    for (int forget = 0; forget < 2; ++forget)
    {
        SynthEngine* e = SynthEngine::create(48000.0);
        ASSERT_NE(e, nullptr);
        SynthEngine::setParameter(e, ep::AAAmpSustain, 0.5);
        SynthEngine::setParameter(e, ep::AAAmpRelease, 40);
        SynthEngine::setParameter(e, ep::AADetune, 0.8);
        SynthEngine::setParameter(e, ep::noteA, 60);
        SynthEngine::setParameter(e, ep::velA, 100);
        renderLeft(e, e->ringSize + 8 * block);
        SynthEngine::setParameter(e, ep::velA, 0);
        renderLeft(e, 30 * block); // the release, then more than a window of silence

        ASSERT_GT(e->frameClock - e->voices[0].detune[oscA].writtenUntil, window);
        if (forget == 1)
        {
            DelayBuffer& ring = e->delayFor(0, oscA, 0);
            for (int32_t i = 0; i < DelayBuffer::ringSize(ring); ++i)
                ring.samples[i] = 0.0;
        }
        SynthEngine::setParameter(e, ep::noteA, 63);
        SynthEngine::setParameter(e, ep::velA, 100);
        takes[forget] = renderLeft(e, window);
        SynthEngine::destroy(e);
    }
    ASSERT_EQ(takes[0].size(), takes[1].size());
    EXPECT_EQ(std::memcmp(takes[0].data(), takes[1].data(), takes[0].size() * sizeof(double)), 0);
    EXPECT_GT(*std::max_element(takes[0].begin(), takes[0].end()), 0.1);
}
} // namespace

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Pages of a ring that are in memory, and all its pages.
struct Residence
{
    int resident = 0;
    int pages = 0;
};

Residence residence(const DelayBuffer& line)
{
    const long page = sysconf(_SC_PAGESIZE);
    const auto first = reinterpret_cast<uintptr_t>(line.samples) / page * page;
    const auto end = reinterpret_cast<uintptr_t>(line.samples + DelayBuffer::ringSize(line));
    std::vector<unsigned char> in((end - first + page - 1) / page);
    Residence r;
    if (mincore(reinterpret_cast<void*>(first), end - first, in.data()) != 0)
        return r;
    r.pages = static_cast<int>(in.size());
    for (unsigned char c : in)
        r.resident += c & 1;
    return r;
}

// Every page of every ring is in memory once the rate is set, before the
// audio thread writes any: both lines of a shifter on one ring.
TEST(LifecycleMemory, DelayRingsAreInMemoryBeforeTheyArePlayed)
{
    SynthEngine* e = SynthEngine::create(44100.0);
    ASSERT_NE(e, nullptr);
    for (const double rate : { 48000.0, 192000.0 })
    {
        SynthEngine::setSampleRate(e, rate, 512);
        for (int32_t i = 0; i < SynthEngine::delayCount; i += 2)
        {
            const Residence r = residence(e->delays[i]);
            EXPECT_GT(r.pages, 0);
            EXPECT_EQ(r.resident, r.pages) << "ring " << i / 2 << " at " << rate;
            EXPECT_EQ(e->delays[i + 1].samples, e->delays[i].samples);
            EXPECT_EQ(e->delays[i + 1].dataBlock, nullptr);
        }
    }
    SynthEngine::destroy(e);
}
} // namespace
#endif
