#include "EngineFixture.h"

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

struct DetuneShifterTest : EngineTest
{
    DetuneShifter& shifter() { return engine->voices[0].detune[0]; }
    DelayBuffer& downLine() { return engine->delayFor(0, 0, 0); }
    DelayBuffer& upLine() { return engine->delayFor(0, 0, 1); }

    // One engine frame of the shifter: process, then step its lines and the
    // engine's frame count as perform does after every frame.
    double frame(double x, double detune)
    {
        const double y = DetuneShifter::process(*engine, shifter(), downLine(), upLine(), x, detune);
        DelayBuffer::step(downLine());
        DelayBuffer::step(upLine());
        engine->frameClock += 1.0;
        return y;
    }
};

TEST_F(DetuneShifterTest, DetuneZeroPassesTheInputThroughUnchanged)
{
    // Also through the start-up sweep and after the ratio has settled (just
    // short of 1): both shifters keep running and writing their lines.
    for (int n = 0; n < 20000; ++n)
    {
        const double x = std::sin(0.05 * n) + 0.3 * std::sin(0.71 * n);
        const int32_t position = downLine().readIndex & downLine().wrapMask;
        ASSERT_EQ(frame(x, 0.0), x) << "frame " << n;
        ASSERT_EQ(downLine().samples[position], x);
        ASSERT_EQ(upLine().samples[position], x);
    }
}

// At detune 0 the copies are scaled by 0, which only a non-finite sample in
// the lines survives: such a sample still reaches the output.
TEST_F(DetuneShifterTest, DetuneZeroStillPassesANonFiniteLineSampleOn)
{
    for (const double bad : { std::nan(""), HUGE_VAL })
    {
        SynthEngine::resetState(engine);
        frame(bad, 0.0);
        int nonFinite = 0;
        for (int n = 0; n < 5000; ++n)
            nonFinite += std::isfinite(frame(1.0, 0.0)) ? 0 : 1;
        EXPECT_GT(nonFinite, 0) << bad;
    }
}

TEST_F(DetuneShifterTest, RatioSettlesTowardsTheDetunedPitchRatio)
{
    struct Case
    {
        double detune;
        double ratio; // 2^(detune / 12)
    };
    for (const Case c : { Case { 0.0, 1.0 }, Case { 0.5, 1.029302236643492 }, Case { 1.0, 1.059463094359295 } })
    {
        shifter() = DetuneShifter {};
        for (int n = 1; n <= 3000; ++n)
        {
            frame(0.0, c.detune);
            if (n == 50) // 2 % per call from 0: 1 - 0.98^50 of the way
            {
                EXPECT_NEAR(shifter().ratio, c.ratio * (1.0 - std::pow(0.98, 50)), 1e-12) << c.detune;
            }
        }
        EXPECT_NEAR(shifter().ratio, c.ratio, 1e-13) << c.detune;
    }
}

// Amplitude of the component at `hertz` in x (sampled at 44.1 kHz), Hann-windowed.
double amplitudeAt(const std::vector<double>& x, double hertz)
{
    std::complex<double> sum = 0.0;
    double windowSum = 0.0;
    const double n = static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double window = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / n);
        windowSum += window;
        sum += x[i] * window * std::polar(1.0, -2.0 * pi * hertz / 44100.0 * static_cast<double>(i));
    }
    return 2.0 * std::abs(sum) / windowSum;
}

TEST_F(DetuneShifterTest, OneSemitoneAddsCopiesASemitoneDownAndUp)
{
    const double hertz = 1000.0;
    const double semitone = 1.059463094359295;
    std::vector<double> output;
    for (int n = 0; n < 44100 * 4; ++n)
    {
        const double y = frame(std::sin(2.0 * pi * hertz / 44100.0 * n), 1.0);
        if (n >= 44100)
            output.push_back(y);
    }
    EXPECT_NEAR(amplitudeAt(output, hertz), 1.0, 0.02);
    // Copies at full level: the two taps' crossfade weights add up to 1.
    EXPECT_NEAR(amplitudeAt(output, hertz / semitone), 1.0, 0.05);
    EXPECT_NEAR(amplitudeAt(output, hertz * semitone), 1.0, 0.05);
    EXPECT_LT(amplitudeAt(output, hertz * semitone * semitone), 0.01);
    EXPECT_LT(amplitudeAt(output, hertz / semitone / semitone), 0.01);
}
} // namespace
