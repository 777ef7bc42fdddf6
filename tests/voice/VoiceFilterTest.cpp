/*
 * Feeds VoiceFilter::process one stereo sample at a time through the fixture's engine and checks
 * analytic gains, the blend between slopes, a rate change, design frequencies above half the rate,
 * non-finite input, subnormal decay and the loop budget. FilterSettings holds the kernel's inputs
 * and run passes them in its order. gainAt measures a settled peak from the same sine on both
 * channels. SetUp lifts loopBudget to INT32_MAX so only the budget test can run out.
 */
#include "EngineFixture.h"
#include "StoredState.h"

#include <climits>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// The low-pass sits at 22000 Hz, the high-pass at 30 Hz, slope 12 and the rest at zero, so each
// case states only what it changes.
struct FilterSettings
{
    double cutoff = 22000.0;
    double resonance = 0.0;
    double slope = 12.0;
    double keyTrack = 0.0;
    double highpass = 30.0;
    double combo = 0.0;
    double envelope = 0.0;
    double keyFrequency = 0.0;
};

struct Filter : EngineTest
{
    void SetUp() override
    {
        EngineTest::SetUp();
        // Every ladder sub-step spends one unit, so an unlimited budget keeps the long sine runs
        // from exhausting it.
        engine->loopBudget = INT32_MAX;
    }

    void run(VoiceFilter& f, const FilterSettings& s, double left, double right, double& outLeft, double& outRight)
    {
        VoiceFilter::process(*engine, f, left, right, s.keyFrequency, s.cutoff, s.resonance, s.slope, s.keyTrack,
                             s.highpass, s.combo, s.envelope, outLeft, outRight);
    }

    // Peak output for a unit sine over half a second, after half a second
    // in which the smoothed frequencies settle.
    double gainAt(VoiceFilter& f, const FilterSettings& s, double hz)
    {
        // At 44.1 kHz, 22050 samples settle and the next 22050 count toward the peak.
        const int half = static_cast<int>(engine->rate * 0.5);
        double peak = 0.0;
        for (int n = 0; n < 2 * half; ++n)
        {
            const double x = std::sin(twoPi * hz * n / engine->rate);
            double left, right;
            run(f, s, x, x, left, right);
            EXPECT_EQ(left, right);
            if (n >= half)
                peak = std::fmax(peak, std::fabs(left));
        }
        return peak;
    }
};

// Analytic points of the responses: a biquad of quality Q has gain Q at its
// design frequency (0.5 for the low-pass at resonance 0), a band-pass of
// both at one frequency 0.5 x Q, the ladder's four poles 1/4 at its cut-off.
TEST_F(Filter, ResponsesMeetTheirCutOffs)
{
    struct Case
    {
        const char* what;
        FilterSettings s;
        double hz, gain, tolerance;
    };
    auto with = [](auto change) {
        FilterSettings s;
        change(s);
        return s;
    };
    // The high-pass Q runs linearly from 0.5 at 30 Hz to 5 at 22000 Hz; at 1000 Hz it is 970 /
    // 21970 x 4.5 + 0.5 ≈ 0.699.
    const double highpassQ = (1000.0 - 30.0) / 21970.0 * 4.5 + 0.5;
    // The expected frequencies follow the labels. Key tracking moves the cut-off toward three
    // times the key frequency by its percentage (30 + 1 x (1500 - 30) = 1500; 1000 + 0.5 x (1500 -
    // 1000) = 1250). A positive envelope moves it toward 22000 Hz (1000 + 0.5 x 21000 = 11500),
    // and a negative one scales it (1000 x 0.5 = 500). Resonance 1 expects Q = 1000 / 4400 + 1.5 ≈
    // 1.727, and two octaves off a 12 dB slope gives 1/16.
    const Case cases[] = {
        { "low-pass at its cut-off", with([](FilterSettings& s) { s.cutoff = 1000.0; }), 1000.0, 0.5, 1.5e-3 },
        { "low-pass two octaves up", with([](FilterSettings& s) { s.cutoff = 1000.0; }), 4000.0, 1.0 / 16.0, 8e-3 },
        { "resonance 1", with([](FilterSettings& s) { s.cutoff = 1000.0; s.resonance = 1.0; }), 1000.0,
          1000.0 / 4400.0 + 1.5, 3e-3 },
        { "full key tracking: three times oscillator A",
          with([](FilterSettings& s) { s.cutoff = 30.0; s.keyTrack = 100.0; s.keyFrequency = 500.0; }), 1500.0, 0.5,
          1.5e-3 },
        { "half key tracking",
          with([](FilterSettings& s) { s.cutoff = 1000.0; s.keyTrack = 50.0; s.keyFrequency = 500.0; }), 1250.0,
          0.5, 1.5e-3 },
        { "envelope +0.5: halfway to 22000 Hz", with([](FilterSettings& s) { s.cutoff = 1000.0; s.envelope = 0.5; }),
          11500.0, 0.5, 1.5e-3 },
        { "envelope -0.5: half the cut-off", with([](FilterSettings& s) { s.cutoff = 1000.0; s.envelope = -0.5; }),
          500.0, 0.5, 2e-3 },
        { "high-pass alone", with([](FilterSettings& s) { s.highpass = 1000.0; }), 1000.0, highpassQ, 1.5e-3 },
        { "high-pass two octaves down", with([](FilterSettings& s) { s.highpass = 1000.0; }), 250.0, 1.0 / 16.0,
          8e-3 },
        { "combo: band-pass around the cut-off",
          with([](FilterSettings& s) { s.cutoff = 2000.0; s.highpass = 22000.0; s.combo = 1.0; }), 2000.0, 1.0,
          3e-3 },
        { "ladder at its cut-off", with([](FilterSettings& s) { s.cutoff = 500.0; s.slope = 24.0; }), 500.0, 0.25,
          0.015 },
    };
    for (const Case& c : cases)
    {
        // A fresh filter per case, so no smoothed frequency carries over.
        VoiceFilter f;
        EXPECT_NEAR(gainAt(f, c.s, c.hz), c.gain, c.tolerance) << c.what;
    }
}

TEST_F(Filter, SlopeTwentyFourIsTheLadderAloneAndEighteenAnEqualBlend)
{
    FilterSettings s;
    s.cutoff = 1500.0;
    s.resonance = 0.6;
    FilterSettings s12 = s, s18 = s, s24 = s;
    s12.slope = 12.0;
    s18.slope = 18.0;
    s24.slope = 24.0;

    VoiceFilter f12, f18, f24;
    for (int n = 0; n < 20000; ++n)
    {
        const double left = std::sin(twoPi * 700.0 * n / 44100.0) + 0.3 * std::sin(twoPi * 3100.0 * n / 44100.0);
        const double right = std::sin(twoPi * 450.0 * n / 44100.0);
        double l12, r12, l18, r18, l24, r24;
        run(f12, s12, left, right, l12, r12);
        run(f18, s18, left, right, l18, r18);
        run(f24, s24, left, right, l24, r24);
        // Slope 18 must be the mean of 12 and 24 on every sample, on both channels with their
        // different inputs.
        ASSERT_NEAR(l18, 0.5 * l12 + 0.5 * l24, 1e-12);
        ASSERT_NEAR(r18, 0.5 * r12 + 0.5 * r24, 1e-12);
    }
    // Sections that do not run keep their state untouched.
    EXPECT_EQ(f12.ladderLeft.stage1, 0.0);
    EXPECT_EQ(f24.lowpassLeft.y1, 0.0);

    // Four poles: 24 dB per octave well above the cut-off, where the 12 dB
    // low-pass falls by 12.
    s12.cutoff = s24.cutoff = 500.0;
    s12.resonance = s24.resonance = 0.0;
    VoiceFilter a, b, c, d;
    // 2000 to 4000 Hz is an octave well above 500 Hz: 24 dB is a ratio of 1/16 and 12 dB one of
    // 1/4. Each measurement uses its own fresh filter.
    EXPECT_NEAR(gainAt(a, s24, 4000.0) / gainAt(b, s24, 2000.0), 1.0 / 16.0, 0.015);
    EXPECT_NEAR(gainAt(c, s12, 4000.0) / gainAt(d, s12, 2000.0), 1.0 / 4.0, 0.01);
}

// The working rate may change without a reset: coefficients cached at the
// old rate are recomputed, so a settled filter matches a fresh one.
TEST_F(Filter, RateChangeWithoutResetRecomputesTheCachedCoefficients)
{
    for (double slope : { 12.0, 24.0 })
    {
        SCOPED_TRACE(slope);
        SynthEngine::setSampleRate(engine, 44100.0, 512);
        FilterSettings s;
        s.cutoff = 1000.0;
        s.slope = slope;
        VoiceFilter carried;
        gainAt(carried, s, 1000.0);

        // carried keeps its 44.1 kHz state; after its next run its lowpassB0 and ladderStageGain
        // must equal exactly those of a new filter at 96 kHz.
        SynthEngine::setSampleRate(engine, 96000.0, 512);
        VoiceFilter fresh;
        EXPECT_NEAR(gainAt(carried, s, 1000.0), gainAt(fresh, s, 1000.0), 1e-6);
        EXPECT_EQ(carried.lowpassB0, fresh.lowpassB0);
        EXPECT_EQ(carried.ladderStageGain, fresh.ladderStageGain);
    }
}

// Design frequencies above half the rate (combo mode with a high tracked
// note; a low-pass at a low working rate) stay stable and finite.
TEST_F(Filter, FrequenciesAboveHalfTheRateStayFinite)
{
    struct Case
    {
        double rate;
        FilterSettings s;
    };
    FilterSettings combo;
    combo.cutoff = 30.0;
    combo.keyTrack = 100.0;
    combo.keyFrequency = 10000.0; // target 30000 Hz
    combo.highpass = 22000.0;
    combo.combo = 1.0;
    // At 32 kHz half the rate is 16000 Hz, below both 20000 Hz design frequencies; slope 18 runs
    // the low-pass and the ladder together.
    FilterSettings lowRate;
    lowRate.cutoff = 20000.0;
    lowRate.highpass = 20000.0;
    lowRate.slope = 18.0;

    for (const Case& c : { Case { 44100.0, combo }, Case { 32000.0, lowRate } })
    {
        SCOPED_TRACE(c.rate);
        SynthEngine::setSampleRate(engine, c.rate, 512);
        VoiceFilter f;
        double peak = 0.0;
        for (int n = 0; n < 44100; ++n)
        {
            const double x = std::sin(twoPi * 440.0 * n / c.rate);
            double left, right;
            run(f, c.s, x, -x, left, right);
            ASSERT_TRUE(std::isfinite(left) && std::isfinite(right)) << "sample " << n;
            peak = std::fmax(peak, std::fabs(left));
        }
        // A bound of 10 on the peak of a unit sine shows the filter did not blow up, and the
        // stored state must be finite too.
        EXPECT_LT(peak, 10.0);
        EXPECT_TRUE(storesOnlyFiniteValues(f));
    }
}

TEST_F(Filter, ANonFiniteInputSampleDoesNotStayInTheState)
{
    FilterSettings s;
    s.cutoff = 2000.0;
    s.resonance = 0.5;
    s.slope = 18.0;
    for (const double bad : { NAN, INFINITY, -INFINITY })
    {
        SCOPED_TRACE(bad);
        VoiceFilter f;
        double left, right;
        for (int n = 0; n < 2000; ++n)
        {
            // NaN or an infinity only at n = 100; the right channel gets half the input.
            const double x = n == 100 ? bad : std::sin(twoPi * 440.0 * n / 44100.0);
            run(f, s, x, 0.5 * x, left, right);
            // From the next sample on both outputs must be finite, so the bad value cannot linger
            // in the state.
            if (n > 100)
            {
                ASSERT_TRUE(std::isfinite(left) && std::isfinite(right)) << "sample " << n;
            }
        }
        EXPECT_TRUE(storesOnlyFiniteValues(f));
    }
}

TEST_F(Filter, DecayingStateNeverTurnsSubnormal)
{
    FilterSettings s;
    s.cutoff = 1000.0;
    s.resonance = 0.5;
    s.slope = 18.0; // both the low-pass and the ladder run
    s.highpass = 200.0;
    VoiceFilter f;
    double left, right;
    run(f, s, 1.0, -0.5, left, right);
    for (int n = 0; n < 200000; ++n)
    {
        // After one impulse comes silence, apart from 1e-300 on the right channel at n = 0, a
        // normal double near the bottom of the range.
        run(f, s, 0.0, 1e-300 * (n == 0), left, right);
        ASSERT_TRUE(storesNoSubnormal(f)) << "sample " << n;
    }
    EXPECT_EQ(f.ladderLeft.stage4, 0.0);
    EXPECT_EQ(f.highpassLeft.y1, 0.0);
}

TEST_F(Filter, LadderSpendsTheLoopBudgetAndReportsItsExhaustion)
{
    FilterSettings s;
    s.slope = 12.0;
    VoiceFilter f;
    double left = 9.0, right = 9.0;

    engine->loopBudget = 0;
    run(f, s, 0.5, 0.5, left, right);
    EXPECT_EQ(engine->loopBudget, 0); // no ladder at slope 12
    EXPECT_EQ(engine->errorCode, 0);

    // Slope 20 runs the ladder: from a budget of 0 its first spend leaves -1 and sets
    // budgetExhausted.
    s.slope = 20.0;
    run(f, s, 0.5, 0.5, left, right);
    EXPECT_EQ(engine->loopBudget, -1);
    EXPECT_EQ(engine->errorCode, SynthEngine::budgetExhausted);
    EXPECT_EQ(f.ladderLeft.stage1, 0.0); // no sub-step ran
    EXPECT_TRUE(std::isfinite(left) && left != 9.0);

    // Four sub-steps per sample at four times 88200 Hz.
    SynthEngine::setSampleRate(engine, 4 * 88200.0, 512);
    engine->errorCode = 0;
    engine->loopBudget = 10;
    run(f, s, 0.5, 0.5, left, right);
    // 10 less one unit for each of the 4 sub-steps.
    EXPECT_EQ(engine->loopBudget, 6);
    EXPECT_EQ(f.ladderSubSteps, 4.0);
}
} // namespace
