#include "EngineFixture.h"

#include <cmath>

namespace
{
struct AmpSettings
{
    double attack = 5.0;
    double decay = 50.0;
    double sustain = 0.999; // the held envelope is then 0.999 + 0.001 = 1
    double release = 100.0;
    double gain = 0.0;
    double gateFraction = 0.666667;
    double loopSwitch = 0.0;
    double loopLength = 1.0;
    double tempo = 120.0;
    double drive = 0.0;
};

struct Amp : EngineTest
{
    AmpStage amp;
    AmpSettings s;
    double left = 0.0;
    double right = 0.0;
    int32_t stillSounding = -1;
    int32_t gateOpen = -1;

    void step(double gate, double inLeft = 1.0, double inRight = 1.0)
    {
        AmpStage::process(*engine, amp, inLeft, inRight, gate, s.attack, s.decay, s.sustain, s.release, s.gain,
                          s.gateFraction, s.loopSwitch, s.loopLength, s.tempo, s.drive, left, right,
                          stillSounding, gateOpen);
    }
    void hold(double gate, int samples)
    {
        for (int i = 0; i < samples; ++i)
            step(gate);
    }
};

// With the held envelope at 1, the smoothed gain settles on the gain factor
// G; drive values are the curve y(G x x) / G, blended in below G = 2, times 0.4.
TEST_F(Amp, DriveFollowsItsCurveAndItsLimits)
{
    struct Case
    {
        double g, drive, x, out;
        double tolerance = 5e-7; // six decimals
    };
    const Case cases[] = {
        { 2.0, 1.0, 0.25, 0.4 * 0.530664 / 2.0 },  // y(0.5)
        { 2.0, 1.0, -0.25, 0.4 * -0.712183 / 2.0 }, // y(-0.5)
        { 2.0, 1.0, 0.5, 0.161294 },                // y(1)
        { 2.0, 1.0, -0.5, -0.258681 },              // y(-1)
        { 3.0, 1.0, 0.5, 0.123535 },
        { 3.0, 1.0, -0.5, -0.224789 },
        { 1.5, 1.0, 0.5, 0.159237 },
        { 0.8, 1.0, 0.5, 0.4 * 0.8 * 0.5, 1e-12 }, // G at or below 1: plain gain
        { 2.0, 0.5, 0.5, 0.4 * 2.0 * 0.5, 1e-12 }, // drive on only at exactly 1
        { 3.0, 1.0, 1e6, 0.4 / 3.0, 1e-12 },       // far past the exponentials' range: the limits
        { 3.0, 1.0, -400.0, 0.4 * -1.0 / 3.0, 1e-12 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "G " << c.g << " x " << c.x);
        amp = AmpStage {};
        s.gain = 20.0 * std::log10(c.g);
        s.drive = c.drive;
        hold(1.0, 40000); // the sustain smoother settles exactly
        ASSERT_NEAR(amp.smoothedGain, c.g, 1e-12);
        step(1.0, c.x, -c.x);
        EXPECT_NEAR(left, c.out, c.tolerance);
        EXPECT_TRUE(std::isfinite(right));
    }
}

TEST_F(Amp, GainInDecibelsScalesTheHeldLevel)
{
    for (const double gain : { -70.0, 0.0, 12.0 })
    {
        SCOPED_TRACE(gain);
        amp = AmpStage {};
        s.gain = gain;
        hold(1.0, 40000); // the sustain smoother settles exactly
        EXPECT_NEAR(left / 0.4, std::pow(10.0, gain / 20.0), 1e-12);
    }
    EXPECT_NEAR(left / 0.4, 3.98107170553497, 1e-12);
}

TEST_F(Amp, VelocityIsLatchedAndKeptThroughTheRelease)
{
    s.sustain = 0.5;
    AmpStage loud;
    double loudLeft = 0.0, loudRight = 0.0;
    int32_t loudSounding = 0, loudGate = 0;
    auto stepBoth = [&](double gate) {
        step(gate * 0.5);
        AmpStage::process(*engine, loud, 1.0, 1.0, gate, s.attack, s.decay, s.sustain, s.release, s.gain,
                          s.gateFraction, s.loopSwitch, s.loopLength, s.tempo, s.drive, loudLeft, loudRight,
                          loudSounding, loudGate);
    };
    for (int i = 0; i < 20000; ++i)
        stepBoth(1.0);
    EXPECT_EQ(amp.latchedVelocity, 0.5);
    EXPECT_NEAR(left / loudLeft, 0.5, 1e-12);

    for (int i = 0; i < 1500; ++i) // a third of the release
        stepBoth(0.0);
    EXPECT_EQ(amp.latchedVelocity, 0.5);
    EXPECT_NEAR(left / loudLeft, 0.5, 1e-12);

    // A new velocity without a 0 between is taken at once.
    step(0.25);
    EXPECT_EQ(amp.latchedVelocity, 0.25);
}

TEST_F(Amp, StillSoundingFallsToZeroWhenTheReleaseEnds)
{
    s.sustain = 0.5;
    hold(1.0, 10000);
    EXPECT_EQ(stillSounding, 1);
    EXPECT_EQ(gateOpen, 1);

    int releaseSamples = 0;
    do
    {
        step(0.0);
        ++releaseSamples;
        ASSERT_EQ(gateOpen, 0);
    } while (stillSounding == 1);
    // 100 ms at 44.1 kHz, the release follower starting a little above 1.
    EXPECT_GE(releaseSamples, 4410 - 2);
    EXPECT_LE(releaseSamples, 4410 * 1.017);

    for (int i = 0; i < 40000; ++i)
    {
        step(0.0);
        ASSERT_EQ(stillSounding, 0);
    }
    EXPECT_EQ(left, 0.0); // the smoothed gain has reached exact 0
    EXPECT_EQ(right, 0.0);
}
} // namespace
