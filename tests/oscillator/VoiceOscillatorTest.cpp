#include "EngineFixture.h"

#include <cmath>

namespace
{
struct UnitInputs
{
    double pitchOffset = 0.0;
    double fineTune = 0.0;
    double width = 0.5;
    double pulse = 0.0;
    double lfoAmount = 0.0;
    double lfoSpeed = 1.0;
    double lfoShape = 0.0;
    double volume = 0.0;
    double pitchWheel = 0.0;
    double note = 69.0;
    double volumeModulation = 0.0;
    double detune = 0.0;
    double glideTime = 0.0;
    double legato = 0.0;
    double lfoKeySync = 0.0;
    double lfoPhaseReset = 0.0;
    double previousGate = 0.0;
    double pan = 0.0;
};

struct UnitOutputs
{
    double left;
    double right;
    double frequency;
};

struct VoiceOscillatorTest : EngineTest
{
    VoiceOscillator& unit(int32_t voice = 0) { return engine->voices[voice].oscillator[oscA]; }

    // One engine frame of oscillator A of a voice, with a fresh loop budget.
    UnitOutputs run(const UnitInputs& in, int32_t voice = 0)
    {
        engine->loopBudget = 1000;
        UnitOutputs out { -1.0, -1.0, -1.0 };
        VoiceOscillator::process(*engine, voice, oscA, in.pitchOffset, in.fineTune, in.width, in.pulse, in.lfoAmount,
                                 in.lfoSpeed, in.lfoShape, in.volume, in.pitchWheel, in.note, in.volumeModulation,
                                 in.detune, in.glideTime, in.legato, in.lfoKeySync, in.lfoPhaseReset,
                                 in.previousGate, in.pan, out.left, out.right, out.frequency);
        DelayBuffer::step(engine->delayFor(voice, oscA, 0));
        DelayBuffer::step(engine->delayFor(voice, oscA, 1));
        return out;
    }
};

TEST_F(VoiceOscillatorTest, MutesExactlyAtMinus70dBOrFullNegativeModulation)
{
    struct Case
    {
        double volume;
        double modulation;
        bool muted;
    };
    const Case cases[] = {
        { -70.0, 0.0, true },    // the reset state of oscillators B and C
        { -69.999, 0.0, false }, // about 0.000316: not silent
        { 0.0, -1.0, true },
        { -70.0, 1.0, false }, // full positive modulation: level 1 at any volume
    };
    for (const Case& c : cases)
    {
        engine->voices[0] = EngineVoice {};
        UnitInputs in;
        in.volume = c.volume;
        in.volumeModulation = c.modulation;
        in.glideTime = 100.0;
        for (int n = 0; n < 500; ++n)
        {
            const UnitOutputs out = run(in);
            if (c.muted)
            {
                ASSERT_EQ(out.left, 0.0);
                ASSERT_EQ(out.right, 0.0);
                ASSERT_EQ(out.frequency, 0.0);
            }
            else
            {
                ASSERT_GT(out.frequency, 0.0);
            }
        }
        const EngineVoice& voice = engine->voices[0];
        // A muted unit leaves its glide, core and shifter alone.
        EXPECT_EQ(voice.oscillator[oscA].glideNote == 0.0, c.muted) << c.volume << " dB, " << c.modulation;
        EXPECT_EQ(voice.core[oscA].phase == 0.0, c.muted) << c.volume << " dB, " << c.modulation;
        EXPECT_EQ(voice.detune[oscA].ratio == 0.0, c.muted) << c.volume << " dB, " << c.modulation;
        // The level is smoothed muted or not.
        EXPECT_EQ(voice.oscillator[oscA].level > 0.0, c.volume > -70.0) << c.volume << " dB, " << c.modulation;
    }
}

TEST_F(VoiceOscillatorTest, LevelMovesTwoPercentOfTheWayPerSample)
{
    UnitInputs in;
    for (int n = 1; n <= 100; ++n)
    {
        run(in);
        ASSERT_NEAR(unit().level, 1.0 - std::pow(0.98, n), 1e-12) << n;
    }

    // From exactly 1 down to the -70 dB off position: audible (core running)
    // until the level reaches exactly 0 at the 35031st sample.
    unit().level = 1.0;
    in.volume = -70.0;
    for (int n = 1; n < 35031; ++n)
        ASSERT_GT(run(in).frequency, 0.0) << n;
    EXPECT_EQ(run(in).frequency, 0.0);
    EXPECT_EQ(unit().level, 0.0);
}

TEST_F(VoiceOscillatorTest, GlideCoversTwoThirdsOfTheDistanceInTheGlideTime)
{
    // 100 ms is 4800 samples at 48 kHz and 9600 at 96 kHz; the wheel is
    // glided with the note. After reset the glide starts from note 0.
    const double fraction = 1.0 - std::pow(1.0 - 1.0 / 4800.0, 4800.0); // about 63 %
    for (double rate : { 48000.0, 96000.0 })
    {
        engine->voices[0] = EngineVoice {};
        SynthEngine::setSampleRate(engine, rate, 512);
        UnitInputs in;
        in.note = 59.0;
        in.pitchWheel = 1.0;
        in.glideTime = 100.0;
        const int samples = static_cast<int>(rate * 0.1);
        for (int n = 0; n < samples; ++n)
            run(in);
        EXPECT_NEAR(unit().glideNote / 60.0, fraction, 1e-4) << rate;
        EXPECT_EQ(unit().legatoGlideNote, 0.0);
    }
}

TEST_F(VoiceOscillatorTest, NoGlideOrAGlideShorterThanASampleReachesTheNoteAtOnce)
{
    SynthEngine::setSampleRate(engine, 48000.0, 512);
    UnitInputs in;
    unit().glideNote = 12.5;
    in.glideTime = 0.0;
    EXPECT_EQ(run(in).frequency, 440.0);
    EXPECT_EQ(unit().glideNote, 12.5); // untouched while glide is off

    in.glideTime = 0.02; // 0.96 samples
    EXPECT_EQ(run(in).frequency, 440.0);
    EXPECT_EQ(unit().glideNote, 69.0);
}

TEST_F(VoiceOscillatorTest, LegatoGlidesOnlyWhileTheGateWasOn)
{
    UnitInputs in;
    in.glideTime = 50.0;
    in.legato = 1.0;

    unit().legatoGlideNote = 40.0;
    in.previousGate = 0.0;
    EXPECT_EQ(run(in).frequency, 440.0); // a new note after a release starts at its pitch
    EXPECT_EQ(unit().legatoGlideNote, 69.0);

    // With the gate on, legato glides exactly like the plain glide (voice 1).
    in.previousGate = 1.0;
    in.note = 81.0;
    UnitInputs plain = in;
    plain.legato = 0.0;
    unit(1).glideNote = 69.0;
    for (int n = 0; n < 3000; ++n)
    {
        const UnitOutputs legatoOut = run(in, 0);
        const UnitOutputs plainOut = run(plain, 1);
        ASSERT_EQ(legatoOut.frequency, plainOut.frequency) << n;
        ASSERT_EQ(unit(0).legatoGlideNote, unit(1).glideNote) << n;
    }
    EXPECT_GT(unit().legatoGlideNote, 69.0);
    EXPECT_LT(unit().legatoGlideNote, 81.0);
    EXPECT_EQ(unit().glideNote, 0.0);
}

TEST_F(VoiceOscillatorTest, PanFadesOnlyTheFarChannel)
{
    struct Case
    {
        double pan;
        double leftGain;
        double rightGain;
    };
    const Case cases[] = { { 0.0, 1.0, 1.0 }, { -1.0, 1.0, 0.0 }, { 1.0, 0.0, 1.0 }, { -0.5, 1.0, 0.5 }, { 0.25, 0.75, 1.0 } };

    // Voices start alike, so each plays the same signal x.
    UnitInputs in;
    UnitOutputs out[5] {};
    for (int n = 0; n < 300; ++n)
        for (int32_t v = 0; v < 5; ++v)
        {
            in.pan = cases[v].pan;
            out[v] = run(in, v);
        }

    const double x = out[0].left;
    ASSERT_NE(x, 0.0);
    for (int32_t v = 0; v < 5; ++v)
    {
        EXPECT_EQ(out[v].left, cases[v].leftGain * x) << "pan " << cases[v].pan;
        EXPECT_EQ(out[v].right, cases[v].rightGain * x) << "pan " << cases[v].pan;
    }
}
} // namespace
