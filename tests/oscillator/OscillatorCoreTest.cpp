#include "EngineFixture.h"

#include "NumericFunctions.h"

#include <cmath>
#include <complex>
#include <limits>

namespace
{
// The note (on the 69 = 440 Hz scale) that the core turns into about hertz.
double noteFor(double hertz)
{
    return 69.0 + std::log(hertz / 440.0) / 0.057762265;
}

struct CoreInputs
{
    double note = 69.0;
    double pitchOffset = 0.0;
    double fineTune = 0.0;
    double width = 0.5;
    double pulse = 0.0;
    double lfoAmount = 0.0;
    double lfoSpeed = 1.0;
    double lfoShape = 0.5;
    double level = 1.0;
    double lfoKeySync = 0.0;
    double lfoPhaseReset = 0.0;
};

struct OscillatorCoreTest : EngineTest
{
    static constexpr int32_t budgetPerCall = 1000;

    OscillatorCore& core() { return engine->voices[0].core[0]; }

    void useRate(double rate) { SynthEngine::setSampleRate(engine, rate, 512); }

    // One call with a fresh budget; returns the sample.
    double run(const CoreInputs& in, double* frequency = nullptr)
    {
        engine->loopBudget = budgetPerCall;
        double sample = 0.0;
        double hertz = 0.0;
        OscillatorCore::process(*engine, core(), in.note, in.pitchOffset, in.fineTune, in.width, in.pulse,
                                in.lfoAmount, in.lfoSpeed, in.lfoShape, in.level, in.lfoKeySync, in.lfoPhaseReset,
                                sample, hertz);
        if (frequency != nullptr)
            *frequency = hertz;
        return sample;
    }

    // Sub-steps the core takes for one call, counted by the budget it spends.
    int32_t subStepsAt(double rate, double hertz)
    {
        useRate(rate);
        CoreInputs in;
        in.note = noteFor(hertz);
        run(in);
        return budgetPerCall - engine->loopBudget;
    }
};

TEST_F(OscillatorCoreTest, OversamplingGrowsWithFrequencyAndShrinksWithRate)
{
    struct Case
    {
        double rate;
        double hertz;
        int32_t subSteps;
    };
    // 12001 Hz lies just above 12 kHz, where the growth term reaches 1.
    const Case cases[] = {
        { 44100, 100, 4 },  { 44100, 440, 6 },  { 44100, 1000, 8 },  { 44100, 5000, 13 },
        { 44100, 12001, 19 }, { 44100, 20000, 23 }, { 48000, 100, 4 },  { 48000, 440, 5 },
        { 48000, 1000, 7 },  { 48000, 5000, 12 }, { 48000, 12001, 18 }, { 48000, 20000, 22 },
        { 88200, 199, 3 },   { 88200, 12001, 10 }, { 96000, 199, 3 },   { 96000, 12001, 10 },
        { 192000, 199, 2 },  { 192000, 12001, 6 },
    };
    // One core through all rows: every change of rate or frequency must be
    // picked up at the next call.
    for (const Case& c : cases)
        EXPECT_EQ(subStepsAt(c.rate, c.hertz), c.subSteps) << c.rate << " Hz, " << c.hertz << " Hz note";
    EXPECT_EQ(engine->errorCode, 0);
}

TEST_F(OscillatorCoreTest, PhaseAdvancesByFrequencyOverRatePerSample)
{
    // 441 Hz at 44.1 kHz: exactly 100 samples per cycle, whatever the
    // sub-step count; the phase advances f / rate per output sample.
    CoreInputs in;
    in.note = noteFor(441.0);
    double hertz = 0.0;
    run(in, &hertz);
    const double start = core().phase;
    for (int i = 0; i < 99; ++i)
        run(in);
    EXPECT_EQ(budgetPerCall - engine->loopBudget, 6);
    EXPECT_NEAR(wrapToRange(core().phase - start, 0.0, 1.0), 0.99 * hertz / 441.0, 1e-9);
}

// Gain of the core's low-pass at one frequency (0: DC), measured by running
// a sine through its recurrence (outputs fed back, no input history) with
// the coefficients the core computed.
double lowPassGain(const OscillatorCore& c, double hertz)
{
    const double w = 2.0 * 3.14159265358979323846 * hertz / c.oversampledRate;
    const int settle = 40000;
    const int measure = settle + ((hertz == 0.0) ? 1 : static_cast<int>(3.0 * c.oversampledRate / hertz));
    double y1 = 0.0, y2 = 0.0, peak = 0.0;
    for (int n = 0; n < measure; ++n)
    {
        const double x = (hertz == 0.0) ? 1.0 : std::sin(w * n);
        const double y = c.b0 * x + c.b1 * y1 + c.b0 * y2 - c.a1 * y1 - c.a2 * y2;
        y2 = y1;
        y1 = y;
        if (n >= settle)
            peak = std::max(peak, std::fabs(y));
    }
    return peak;
}

TEST_F(OscillatorCoreTest, LowPassHasUnitDcGainAndItsCornerNear2600Hz)
{
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (double hertz : { 100.0, 440.0, 5000.0, 20000.0 })
        {
            subStepsAt(rate, hertz);
            const OscillatorCore c = core();
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << hertz << " Hz note, N = " << c.oversampling);

            EXPECT_NEAR(lowPassGain(c, 0.0), 1.0, 1e-12);

            double below = 1000.0, above = 10000.0;
            for (int i = 0; i < 24; ++i)
            {
                const double middle = 0.5 * (below + above);
                (lowPassGain(c, middle) > std::sqrt(0.5) ? below : above) = middle;
            }
            EXPECT_GT(below, 2530.0);
            EXPECT_LT(above, 2650.0);
        }
}

TEST_F(OscillatorCoreTest, TriangleFundamentalIsAttenuatedByTheLowPass)
{
    // A symmetric 5 kHz triangle at 48 kHz: its fundamental (8 / pi^2 of the
    // full swing) leaves the core about 6.8 dB down.
    useRate(48000.0);
    CoreInputs in;
    in.note = noteFor(5000.0);
    double hertz = 0.0;
    for (int i = 0; i < 2000; ++i)
        run(in, &hertz);

    std::complex<double> sum = 0.0;
    const int samples = 4800;
    for (int n = 0; n < samples; ++n)
        sum += run(in) * std::polar(1.0, -2.0 * 3.14159265358979323846 * hertz / 48000.0 * n);
    const double fundamental = 2.0 * std::abs(sum) / samples;
    const double decibels = 20.0 * std::log10(fundamental / (8.0 / (3.14159265358979323846 * 3.14159265358979323846)));
    EXPECT_GT(decibels, -6.9);
    EXPECT_LT(decibels, -6.7);
}

TEST_F(OscillatorCoreTest, OutputStaysWithinTheLevel)
{
    const double level = 0.7;
    for (double width : { 0.0, 0.3, 0.5, 1.0 })
        for (double pulse : { 0.0, 50.0, 100.0 })
            for (double hertz : { 60.0, 1000.0, 15000.0 })
            {
                OscillatorCore& c = core();
                c = OscillatorCore {};
                CoreInputs in;
                in.note = noteFor(hertz);
                in.width = width;
                in.pulse = pulse;
                in.lfoAmount = 100.0;
                in.lfoSpeed = 7.0;
                in.level = level;
                double lowest = 0.0, highest = 0.0;
                for (int i = 0; i < 3000; ++i)
                {
                    const double s = run(in);
                    lowest = std::min(lowest, s);
                    highest = std::max(highest, s);
                }
                EXPECT_GE(lowest, -level * (1.0 + 1e-12)) << width << " " << pulse << " " << hertz;
                EXPECT_LE(highest, level * (1.0 + 1e-12)) << width << " " << pulse << " " << hertz;
            }
}

TEST_F(OscillatorCoreTest, LfoAmountZeroFreezesTheLfoAndIgnoresItsReset)
{
    core().lfoPhase = 0.3;
    CoreInputs in;
    in.width = 0.8;
    in.lfoSpeed = 50.0;
    in.lfoPhaseReset = 1.0;
    run(in);
    EXPECT_EQ(core().lfoPhase, 0.3);
    EXPECT_EQ(core().smoothedWidth, 0.8 * 0.02); // the width passes unmodulated

    in.lfoAmount = 1.0;
    run(in);
    EXPECT_EQ(core().lfoPhase, 50.0 / 44100.0); // reset to 0, then one step
}

TEST_F(OscillatorCoreTest, KeySyncTakesTheNoteFrequencyOnlyAboveOneHalf)
{
    struct Case
    {
        double keySync;
        double lfoHertz;
    };
    // Note 69 is 440 Hz; pitch offset and fine tune do not reach the LFO.
    const Case cases[] = { { 0.0, 3.0 }, { 0.5, 3.0 }, { 0.5000001, 440.0 }, { 1.0, 440.0 } };
    for (const Case& c : cases)
    {
        core() = OscillatorCore {};
        CoreInputs in;
        in.pitchOffset = 12.0;
        in.fineTune = 0.5;
        in.lfoAmount = 50.0;
        in.lfoSpeed = 3.0;
        in.lfoKeySync = c.keySync;
        run(in);
        EXPECT_NEAR(core().lfoPhase, c.lfoHertz / 44100.0, 1e-15) << "key sync " << c.keySync;
    }
}

TEST_F(OscillatorCoreTest, BudgetRunningOutAtTheFirstSubStep)
{
    CoreInputs in;
    in.level = 0.6;
    engine->loopBudget = 0;
    double sample = 1.0, hertz = 0.0;
    OscillatorCore::process(*engine, core(), in.note, in.pitchOffset, in.fineTune, in.width, in.pulse, in.lfoAmount,
                            in.lfoSpeed, in.lfoShape, in.level, in.lfoKeySync, in.lfoPhaseReset, sample, hertz);
    EXPECT_EQ(sample, -0.6);
    EXPECT_EQ(hertz, 440.0);
    EXPECT_EQ(engine->errorCode, SynthEngine::budgetExhausted);
    EXPECT_EQ(engine->loopBudget, -1);
    EXPECT_EQ(core().phase, 0.0);
}

TEST_F(OscillatorCoreTest, AbsurdRatesGiveDefinedResults)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double rate : { 1e-300, 0.0, -44100.0, inf, std::nan("") })
    {
        core() = OscillatorCore {};
        engine->errorCode = 0;
        useRate(rate);
        run(CoreInputs {});
        // Sub-step counts beyond any integer only end by the budget.
        if (rate == 1e-300)
        {
            EXPECT_EQ(engine->errorCode, SynthEngine::budgetExhausted);
        }
    }
}
} // namespace
