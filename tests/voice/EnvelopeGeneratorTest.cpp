#include "EngineFixture.h"
#include "StoredState.h"

#include <cmath>
#include <vector>

namespace
{
struct EnvelopeSettings
{
    double attack = 5.0;
    double decay = 250.0;
    double sustain = 0.5; // the smoothed sustain's start value: it holds still
    double release = 250.0;
    double gateFraction = 0.666667;
    double loopSwitch = 0.0;
    double loopLength = 1.0;
    double tempo = 120.0;
};

struct Envelope : EngineTest
{
    EnvelopeGenerator env;
    EnvelopeSettings s;

    double step(double gate)
    {
        return EnvelopeGenerator::process(*engine, env, gate, s.attack, s.decay, s.sustain, s.release,
                                          s.gateFraction, s.loopSwitch, s.loopLength, s.tempo);
    }
    double stepWithDepth(EnvelopeGenerator& e, double gate, double amount)
    {
        return EnvelopeGenerator::processWithDepth(*engine, e, gate, s.attack, s.decay, s.sustain, s.release,
                                                   amount, s.gateFraction, s.loopSwitch, s.loopLength, s.tempo);
    }
};

// A segment of T ms covers N = T x 44.1 samples; a follower aiming past its
// end value crosses it after N - 1.5 samples (to within one).
TEST_F(Envelope, StageTimesAreTheirLengthInSamples)
{
    struct Times
    {
        double attack, decay, release;
    };
    for (const Times t : { Times { 5.0, 100.0, 250.0 }, Times { 1000.0, 5.0, 40.0 }, Times { 20.0, 2000.0, 5.0 } })
    {
        SCOPED_TRACE(t.attack);
        env = EnvelopeGenerator {};
        s.attack = t.attack;
        s.decay = t.decay;
        s.release = t.release;

        int attackSamples = 1;
        while (step(1.0) < 1.0)
            ++attackSamples;
        EXPECT_NEAR(attackSamples, t.attack * 44.1 - 1.5, 1.0);

        // The decay starts from wherever the attack overshot 1: a few
        // samples more. The level sits exactly on the sustain once it is over.
        int decaySamples = 1;
        while (step(1.0) != 0.5)
            ++decaySamples;
        EXPECT_NEAR(decaySamples, t.decay * 44.1 - 1.5, 3.0);

        for (int i = 0; i < 200000; ++i)
            step(1.0);

        // The release follower starts from its overshoot target, not from 1,
        // so the release runs up to 1.7 % longer than its nominal time.
        int releaseSamples = 1;
        while (step(0.0) > 0.0)
            ++releaseSamples;
        EXPECT_GE(releaseSamples, t.release * 44.1 - 1.5);
        EXPECT_LE(releaseSamples, t.release * 44.1 * 1.017);
    }
}

TEST_F(Envelope, DepthScalesThePlainEnvelopeAndZeroFreezesIt)
{
    s.loopSwitch = 1.0;
    s.loopLength = 0.125; // quarter-second cycles, so the loop retriggers too
    s.tempo = 120.0;
    EnvelopeGenerator full, half, inverted;

    std::vector<double> gates(30000, 1.0);
    std::fill(gates.begin() + 12000, gates.begin() + 18000, 0.6);
    std::fill(gates.begin() + 18000, gates.end(), 0.0);
    for (double gate : gates)
    {
        const double plain = step(gate);
        ASSERT_EQ(stepWithDepth(full, gate, 100.0), plain);
        ASSERT_EQ(stepWithDepth(half, gate, 50.0), plain * 0.5);
        ASSERT_EQ(stepWithDepth(inverted, gate, -50.0), plain * -0.5);
    }

    // Amount 0: the output is 0 and the envelope stands still, while the
    // loop clock and the remembered gate move on.
    const EnvelopeGenerator before = full;
    EXPECT_EQ(stepWithDepth(full, 1.0, 0.0), 0.0);
    EXPECT_EQ(stepWithDepth(full, 1.0, 0.0), 0.0);
    EXPECT_NE(full.loopPhase, before.loopPhase);
    EXPECT_EQ(full.lastGate, 1.0);
    EXPECT_EQ(full.wasOn, before.wasOn);
    EXPECT_EQ(full.attackDone, before.attackDone);
    EXPECT_EQ(full.smoothedSustain, before.smoothedSustain);
    EXPECT_EQ(full.attackDecayLevel, before.attackDecayLevel);
    EXPECT_EQ(full.releaseLevel, before.releaseLevel);
}

TEST_F(Envelope, SustainIsClampedAndSmoothedOverTwentyMilliseconds)
{
    struct Case
    {
        double sustain, settlesAt;
    };
    for (const Case c : { Case { 0.0, 0.0 }, Case { -0.2, 0.0 }, Case { 1.3, 1.0 }, Case { 0.9, 0.9 } })
    {
        SCOPED_TRACE(c.sustain);
        env = EnvelopeGenerator {};
        s.sustain = c.sustain;
        for (int i = 0; i < 882; ++i) // 20 ms: one time constant
            step(1.0);
        EXPECT_NEAR(env.smoothedSustain, c.settlesAt + (0.5 - c.settlesAt) * std::exp(-1.0), 2e-4);
    }
}

TEST_F(Envelope, SustainZeroSettlesOnExactZeroWithoutSubnormals)
{
    s.sustain = 0.0;
    for (int i = 0; i < 700000; ++i) // about 16 s: far past the normal range
    {
        step(1.0);
        ASSERT_TRUE(storesNoSubnormal(env)) << "sample " << i;
    }
    EXPECT_EQ(env.smoothedSustain, 0.0);
}

// Loop mode: a cycle lasts loopLength x 240 / tempo seconds; the gate is open
// while the phase is below 0.95 x gateFraction and reopens at the wrap.
TEST_F(Envelope, TempoLoopOpensAndClosesTheGateInBarFractions)
{
    struct Case
    {
        double tempo, loopLength, gateFraction;
    };
    for (const Case c : { Case { 120.0, 1.0, 0.666667 }, Case { 240.0, 0.25, 0.5 }, Case { 90.0, 0.5, 1.0 } })
    {
        SCOPED_TRACE(c.tempo);
        env = EnvelopeGenerator {};
        s.loopSwitch = 1.0;
        s.tempo = c.tempo;
        s.loopLength = c.loopLength;
        s.gateFraction = c.gateFraction;
        s.attack = s.decay = s.release = 0.1; // a few samples each: edges are sharp

        const double cycle = c.loopLength * 240.0 / c.tempo * 44100.0;
        int closedAt = -1;
        bool silent = false;
        int reopenedAt = -1;
        for (int i = 0; i < static_cast<int>(cycle) + 10 && reopenedAt < 0; ++i)
        {
            const double level = step(1.0);
            if (closedAt < 0 && i > 20 && level < 0.5)
                closedAt = i;
            silent = silent || (closedAt >= 0 && level == 0.0);
            if (silent && level > 0.0)
                reopenedAt = i;
        }
        EXPECT_NEAR(closedAt, std::ceil(0.95 * c.gateFraction * cycle) - 1.0, 1.0);
        EXPECT_NEAR(reopenedAt, cycle - 1.0, 1.0);
    }

    // Gate fraction 0: the gate never opens while the note is held.
    env = EnvelopeGenerator {};
    s.gateFraction = 0.0;
    for (int i = 0; i < 50000; ++i)
        ASSERT_EQ(step(1.0), 0.0);
}
} // namespace
