// The voices in lanes against the voices run one by one: random playing and
// automation over every parameter, the same bits out and the same state left
// in every voice, for each lane width the processor has.
#include "EngineFixture.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
struct Played
{
    std::vector<double> left, right;
    std::vector<int32_t> codes;
};

// Plays one random script (from seed) on an engine that runs its voices by
// lanePath, and gives what came out and the engine to look at.
SynthEngine* play(uint32_t seed, int32_t lanePath, double rate, Played& out)
{
    SynthEngine* e = SynthEngine::create(44100.0);
    e->lanePath = lanePath;
    SynthEngine::setSampleRate(e, rate, 256);
    std::mt19937 random(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };

    SynthEngine::setParameter(e, ep::midiBPM, 120);
    for (int32_t block = 0; block < 40; ++block)
    {
        // Automation: a few parameters per block, anywhere in their range,
        // now and then at an end of it.
        const int changes = block == 0 ? 60 : 4;
        for (int c = 0; c < changes; ++c)
        {
            const int32_t index = std::uniform_int_distribution<int32_t>(0, ep::count - 1)(random);
            if (index >= ep::velA && index <= ep::velZZZ)
                continue;
            const double lo = e->params[index].minimum;
            const double hi = e->params[index].maximum;
            const double value = chance(0.15) ? (chance(0.5) ? lo : hi) : uniform(lo, hi);
            SynthEngine::setParameter(e, index, value);
        }
        // At a low rate every voice starts at once with all three oscillators
        // sounding: their sub-steps outrun the loop budget.
        if (block == 0 && rate < 100.0)
            for (const int32_t volume : { ep::AAOscAvol, ep::OscBvol, ep::OscCvol })
                SynthEngine::setParameter(e, volume, 0.0);
        // Now and then voices' running values (their fields that hold a
        // fraction) are put at the edges of the flush to zero, as decays
        // bring them there: just below and at 2^-1021, subnormal, -0.
        if (chance(0.5))
            for (int k = 0; k < 24; ++k)
            {
                static constexpr double edges[] = { 0x1p-1021, -0x1p-1021, 0x1.fffffffffffffp-1022, -0x1p-1022,
                                                    0x1.8p-1022, 0x1p-1074, -0x1p-1074, -0.0 };
                constexpr int32_t fields = sizeof(EngineVoice) / sizeof(double);
                const int32_t slot = std::uniform_int_distribution<int32_t>(0, ep::voiceCount - 1)(random);
                const int32_t field = std::uniform_int_distribution<int32_t>(0, fields - 1)(random);
                const double edge = edges[std::uniform_int_distribution<int32_t>(0, 7)(random)];
                double value;
                char* at = reinterpret_cast<char*>(&e->voices[slot]) + field * sizeof(double);
                std::memcpy(&value, at, sizeof value);
                if (std::isfinite(value) && value != std::floor(value))
                    std::memcpy(at, &edge, sizeof edge);
            }

        // Notes: voices start, change note or velocity, and stop.
        for (int32_t slot = 0; slot < ep::voiceCount; ++slot)
            if (chance(0.25) || (block == 0 && rate < 100.0))
            {
                SynthEngine::setParameter(e, ep::noteA + slot, std::floor(uniform(24, 100)));
                SynthEngine::setParameter(e, ep::velA + slot,
                                          chance(0.3) && rate >= 100.0 ? 0.0 : std::floor(uniform(1, 128)));
            }

        // At working rates below 100 Hz the budget runs out within the first
        // block; short blocks keep that quick.
        const int32_t frames = std::uniform_int_distribution<int32_t>(1, rate < 100.0 ? 48 : 300)(random);
        std::vector<double> in(frames), left(frames, 5.0), right(frames, 5.0);
        double* inputs[] = { in.data() };
        double* outputs[] = { left.data(), right.data() };
        out.codes.push_back(SynthEngine::perform(e, inputs, outputs, frames));
        out.left.insert(out.left.end(), left.begin(), left.end());
        out.right.insert(out.right.end(), right.begin(), right.end());
    }
    return e;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The same samples and the same positions, written pages and finite flag.
bool sameLine(const DelayBuffer& a, const DelayBuffer& b)
{
    return a.wrapMask == b.wrapMask
        && std::memcmp(a.samples, b.samples, DelayBuffer::ringSize(a) * sizeof(double)) == 0
        && a.readIndex == b.readIndex && a.writeIndex == b.writeIndex && a.holdsNonFinite == b.holdsNonFinite
        && std::memcmp(a.writtenPages, b.writtenPages, sizeof a.writtenPages) == 0;
}

class LanePaths : public testing::TestWithParam<int32_t>
{
};

TEST_P(LanePaths, GiveTheBitsAndStateOfTheVoicesRunOneByOne)
{
    if (GetParam() > voice_lanes::widestPath())
        GTEST_SKIP() << "this processor has no lanes of " << GetParam();

    // At 40 Hz the cores' sub-steps outrun the loop budget within a block.
    for (const double rate : { 44100.0, 48000.0, 192000.0, 40.0 })
        for (uint32_t seed = 1; seed <= (rate < 100.0 ? 3u : 8u); ++seed)
        {
            Played alone, lanes;
            SynthEngine* a = play(seed, voice_lanes::scalar, rate, alone);
            SynthEngine* b = play(seed, GetParam(), rate, lanes);
            EXPECT_EQ(alone.codes, lanes.codes) << "seed " << seed << " at " << rate;
            if (rate < 100.0)
            {
                EXPECT_EQ(alone.codes.back(), SynthEngine::budgetExhausted) << "seed " << seed;
            }
            EXPECT_TRUE(sameBits(alone.left, lanes.left)) << "seed " << seed << " at " << rate;
            EXPECT_TRUE(sameBits(alone.right, lanes.right)) << "seed " << seed << " at " << rate;
            EXPECT_EQ(a->loopBudget, b->loopBudget) << "seed " << seed << " at " << rate;
            EXPECT_EQ(a->errorCode, b->errorCode) << "seed " << seed << " at " << rate;
            for (int32_t slot = 0; slot < ep::voiceCount; ++slot)
                EXPECT_EQ(std::memcmp(&a->voices[slot], &b->voices[slot], sizeof(EngineVoice)), 0)
                    << "voice " << slot << ", seed " << seed << " at " << rate;
            for (int32_t i = 0; i < SynthEngine::delayCount; ++i)
                EXPECT_TRUE(sameLine(a->delays[i], b->delays[i])) << "line " << i << ", seed " << seed << " at " << rate;
            SynthEngine::destroy(a);
            SynthEngine::destroy(b);
        }
}

// Plays a chord of 16 for six blocks of 64 frames at 48 kHz on two engines,
// the voices one by one and by lanePath: setup(engine) first, then
// beforeBlock(engine, block) ahead of each block. Expects the same bits out
// and the same lines from both, and gives both engines and what the first
// played.
template <class Setup, class BeforeBlock>
void playChordBothWays(int32_t lanePath, Setup setup, BeforeBlock beforeBlock, SynthEngine* (&engines)[2], Played& played)
{
    Played out[2];
    for (int32_t run = 0; run < 2; ++run)
    {
        SynthEngine* e = engines[run] = SynthEngine::create(48000.0);
        e->lanePath = run == 0 ? voice_lanes::scalar : lanePath;
        SynthEngine::setSampleRate(e, 48000.0, 64);
        setup(e);
        for (int32_t slot = 0; slot < ep::voiceCount; ++slot)
        {
            SynthEngine::setParameter(e, ep::noteA + slot, 40 + 2 * slot);
            SynthEngine::setParameter(e, ep::velA + slot, 100);
        }
        std::vector<double> in(64), left(64), right(64);
        double* inputs[] = { in.data() };
        double* outputs[] = { left.data(), right.data() };
        for (int32_t block = 0; block < 6; ++block)
        {
            beforeBlock(e, block);
            out[run].codes.push_back(SynthEngine::perform(e, inputs, outputs, 64));
            out[run].left.insert(out[run].left.end(), left.begin(), left.end());
            out[run].right.insert(out[run].right.end(), right.begin(), right.end());
        }
    }
    EXPECT_EQ(out[0].codes, out[1].codes);
    EXPECT_TRUE(sameBits(out[0].left, out[1].left));
    EXPECT_TRUE(sameBits(out[0].right, out[1].right));
    for (int32_t i = 0; i < SynthEngine::delayCount; ++i)
        EXPECT_TRUE(sameLine(engines[0]->delays[i], engines[1]->delays[i])) << "line " << i;
    played = out[0];
}

// At detune 0 the shifters skip reading lines of finite samples; a line that
// holds an infinity or NaN is read, and its voice's sound carries it (a
// copy scaled by 0 is NaN then).
TEST_P(LanePaths, ReadTheLinesThatHoldANonFiniteSampleAtDetuneZero)
{
    if (GetParam() > voice_lanes::widestPath())
        GTEST_SKIP() << "this processor has no lanes of " << GetParam();

    struct Poison
    {
        int32_t slot, oscillator, upward;
        double value;
    };
    const Poison poisons[] = { { 8, oscA, 0, std::nan("") }, { 3, oscA, 1, HUGE_VAL }, { 15, oscB, 0, -HUGE_VAL } };

    SynthEngine* engines[2] = {};
    Played played;
    playChordBothWays(
        GetParam(), [](SynthEngine* e) { SynthEngine::setParameter(e, ep::OscBvol, 0.0); },
        [&](SynthEngine* e, int32_t block) {
            if (block == 3)
                for (const Poison& p : poisons)
                {
                    DelayBuffer& line = e->delayFor(p.slot, p.oscillator, p.upward);
                    for (int32_t i = 0; i < DelayBuffer::ringSize(line); ++i)
                        line.samples[i] = p.value;
                    DelayBuffer::write(line, p.value); // and marks the line
                }
        },
        engines, played);
    EXPECT_FALSE(std::isfinite(played.left.back())) << "a poisoned line is heard";
    SynthEngine::destroy(engines[0]);
    SynthEngine::destroy(engines[1]);
}

// The lines step as one while they stand together; one line moved to a
// position of its own, or given a shorter longest delay (only a damaged
// record has either), makes every line step and read on its own, in lanes as
// one by one.
TEST_P(LanePaths, StepLinesThatStandApartOnTheirOwn)
{
    if (GetParam() > voice_lanes::widestPath())
        GTEST_SKIP() << "this processor has no lanes of " << GetParam();

    SynthEngine* engines[2] = {};
    Played played;
    playChordBothWays(
        GetParam(), [](SynthEngine* e) { SynthEngine::setParameter(e, ep::AADetune, 0.5); },
        [](SynthEngine* e, int32_t block) {
            if (block == 1)
                e->delayFor(12, oscA, 1).maxDelay = 40;
            if (block == 2)
                e->delayFor(8, oscA, 0).readIndex = 77; // voice I, the first to run
            if (block == 4)
                e->delayFor(3, oscA, 1).readIndex = DelayBuffer::longestRing - 1;
        },
        engines, played);

    // Each line stepped once per frame from where it stood.
    for (SynthEngine* e : engines)
        for (int32_t i = 0; i < SynthEngine::delayCount; ++i)
        {
            const DelayBuffer& line = e->delays[i];
            const int32_t expected = &line == &e->delayFor(8, oscA, 0) ? 77 + 4 * 64
                : &line == &e->delayFor(3, oscA, 1)                     ? 2 * 64 - 1
                                                                        : 6 * 64;
            EXPECT_EQ(line.readIndex, expected) << "line " << i;
        }
    SynthEngine::destroy(engines[0]);
    SynthEngine::destroy(engines[1]);
}

INSTANTIATE_TEST_SUITE_P(Widths, LanePaths, testing::Values(voice_lanes::sse2, voice_lanes::avx2, voice_lanes::avx512),
                         [](const testing::TestParamInfo<int32_t>& info) { return "Lanes" + std::to_string(info.param); });
} // namespace
