#include "EngineFixture.h"
#include "TestAllocator.h"

#include <algorithm>
#include <cmath>
#include <functional>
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
    for (int32_t i = 0; i < 156; ++i)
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
    for (int32_t i = 0; i < 156; ++i)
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

TEST(LifecycleMemory, OnlyCreateAllocatesAndDestroyReturnsEverything)
{
    TestAllocator memory;
    SynthEngine* e = SynthEngine::create(44100.0, memory.hooks());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(memory.allocations, 1 + 1 + 96 * 2); // record, table, each delay's block and samples
    const int afterCreate = memory.allocations;

    disturb(e);
    SynthEngine::reset(e, 96000.0, 64);
    SynthEngine::reset(e, 96000.0, 64);
    SynthEngine::setSampleRate(e, 22050.0, 32);
    EXPECT_EQ(memory.allocations, afterCreate);
    EXPECT_EQ(memory.releases, 0);

    SynthEngine::destroy(e);
    EXPECT_EQ(memory.releases, afterCreate);
    EXPECT_EQ(memory.bytesHeld, 0);
}

TEST(LifecycleMemory, TwoResetsLeaveIdenticalState)
{
    SynthEngine* a = SynthEngine::create(44100.0);
    ASSERT_NE(a, nullptr);
    disturb(a);
    SynthEngine::reset(a, 48000.0, 512);
    const std::vector<double> firstParams(a->paramValues, a->paramValues + 156);
    std::vector<unsigned char> firstVoices(sizeof a->voices);
    std::memcpy(firstVoices.data(), a->voices, sizeof a->voices);
    SynthEngine::reset(a, 48000.0, 512);
    EXPECT_EQ(std::vector<double>(a->paramValues, a->paramValues + 156), firstParams);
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
    constexpr std::size_t ringBytes = 131072 * 8;
    const FailureCase cases[] = {
        { "record", [](std::size_t bytes, int) { return bytes == sizeof(SynthEngine); },
          "allocating [data]: out of memory\n" },
        { "table", [](std::size_t bytes, int) { return bytes == sizeof(EngineParamInfo) * 156; },
          "allocating [data]: out of memory\n" },
        { "a delay block", [](std::size_t bytes, int attempt) { return bytes == sizeof(DataBlock) && attempt > 60; },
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

// A note after a silence reads back, for one window, what its voice's ring
// held from a ring length earlier: the rings must keep every sample they
// were given, not only what a window reaches. Two engines play the same: a
// note longer than a ring, its release, a silence longer than a window, a
// second note; the second engine forgets its voice's ring (one for both
// lines) just before the second note. The second note differs within its first window.
TEST(LifecycleMemory, ANoteAfterASilenceReadsWhatTheRingHeldARingLengthEarlier)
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
        std::vector<double> in(block, 0.0), left(block), right(block);
        double* inputs[] = { in.data() };
        double* outputs[] = { left.data(), right.data() };
        auto play = [&](int32_t frames, std::vector<double>* take) {
            for (int32_t done = 0; done < frames; done += block)
            {
                ASSERT_EQ(SynthEngine::perform(e, inputs, outputs, block), 0);
                if (take != nullptr)
                    take->insert(take->end(), left.begin(), left.end());
            }
        };
        SynthEngine::setParameter(e, ep::noteA, 60);
        SynthEngine::setParameter(e, ep::velA, 100);
        play(DelayBuffer::ringLength + 8 * block, nullptr);
        SynthEngine::setParameter(e, ep::velA, 0);
        play(30 * block, nullptr); // the release, then more than a window of silence

        DelayBuffer& ring = e->delayFor(0, oscA, 0);
        const int32_t silentFor = (ring.readIndex - ring.writeIndex + DelayBuffer::ringLength) % DelayBuffer::ringLength;
        ASSERT_GT(silentFor, window);
        if (forget == 1)
            for (int32_t i = 0; i < DelayBuffer::ringLength; ++i)
                ring.samples[i] = 0.0;
        SynthEngine::setParameter(e, ep::noteA, 63);
        SynthEngine::setParameter(e, ep::velA, 100);
        play(window, &takes[forget]);
        SynthEngine::destroy(e);
    }
    ASSERT_EQ(takes[0].size(), takes[1].size());
    double largest = 0.0;
    for (size_t i = 0; i < takes[0].size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(takes[0][i]));
        largest = std::max(largest, std::fabs(takes[0][i] - takes[1][i]));
    }
    EXPECT_GT(largest, 1e-3) << largest;
}
} // namespace

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Pages of a ring that are in memory.
int residentPages(const double* samples)
{
    const long page = sysconf(_SC_PAGESIZE);
    const auto first = reinterpret_cast<uintptr_t>(samples) / page * page;
    const auto end = reinterpret_cast<uintptr_t>(samples + DelayBuffer::ringLength);
    std::vector<unsigned char> in((end - first + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, in.data()) != 0)
        return -1;
    int count = 0;
    for (unsigned char c : in)
        count += c & 1;
    return count;
}

// A new engine's delay rings take no memory; a note takes only what its
// shifter writes, in one ring for both of its lines; a reset clears what
// was written.
TEST(LifecycleMemory, DelayRingsTakeMemoryOnlyWhereWritten)
{
    SynthEngine* e = SynthEngine::create(48000.0);
    ASSERT_NE(e, nullptr);
    for (const DelayBuffer& d : e->delays)
        EXPECT_LE(residentPages(d.dataBlock->samples), 1); // at most the page that holds the block's bookkeeping

    SynthEngine::setParameter(e, ep::AADetune, 0.5);
    SynthEngine::setParameter(e, ep::noteA, 60);
    SynthEngine::setParameter(e, ep::velA, 100);
    std::vector<double> in(20000), left(20000), right(20000);
    double* inputs[] = { in.data() };
    double* outputs[] = { left.data(), right.data() };
    ASSERT_EQ(SynthEngine::perform(e, inputs, outputs, 20000), 0);

    const DelayBuffer& down = e->delayFor(0, oscA, 0);
    const DelayBuffer& up = e->delayFor(0, oscA, 1);
    EXPECT_EQ(up.samples, down.samples);
    // Pages written, plus those only read, a window (100 ms) behind the
    // first frame: reading maps the system's zero page, which costs nothing.
    const int written = 20000 * 8 / 4096;
    const int readOnly = 4800 * 8 / 4096 + 2;
    EXPECT_GE(residentPages(down.samples), written);
    EXPECT_LE(residentPages(down.samples), written + readOnly + 2);
    EXPECT_LE(residentPages(up.dataBlock->samples), 1);
    for (int32_t i = 2; i < SynthEngine::delayCount; ++i)
        EXPECT_LE(residentPages(e->delays[i].dataBlock->samples), 1) << i;

    SynthEngine::resetState(e);
    for (int32_t i = 0; i < DelayBuffer::ringLength; ++i)
        ASSERT_EQ(down.samples[i], 0.0) << i;
    SynthEngine::destroy(e);
}
} // namespace
#endif
