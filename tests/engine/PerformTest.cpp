/*
 * Tests full rendering with voices playing: zero-length calls, sticky errors for missing arrays or
 * buffers, and idle silence. It also covers a spent loop budget, the exact summation of voices in
 * their run order, and identical output whether a block is rendered whole or in pieces. It further
 * checks a note's release to exact silence, envelopes that stay still when their amount is zero,
 * and a NaN velocity. The Perform fixture grows its buffers on demand and can render into an
 * offset of one buffer, so several calls can fill a single block.
 */
#include "EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Voices by slot in the order perform runs them.
constexpr int32_t runOrder[16] = { 8, 6, 7, 5, 14, 12, 13, 11, 10, 9, 3, 1, 2, 4, 0, 15 };

struct Perform : EngineTest
{
    std::vector<double> in, left, right;

    // The buffers grow to offset + frames + 1, with new output frames set to 9.0. This always
    // leaves one unwritten sentinel frame after the block. The outputs start at offset, but the
    // input always starts at frame 0.
    int32_t render(int32_t frames, int32_t offset = 0)
    {
        const size_t needed = static_cast<size_t>(offset + frames) + 1;
        in.resize(std::max(in.size(), needed), 0.0);
        left.resize(std::max(left.size(), needed), 9.0);
        right.resize(std::max(right.size(), needed), 9.0);
        double* inputs[] = { in.data() };
        double* outputs[] = { left.data() + offset, right.data() + offset };
        return SynthEngine::perform(engine, inputs, outputs, frames);
    }

    // Sets a voice slot's note and velocity parameters. A velocity of 0 is used below as note-off.
    void play(int32_t slot, double note, double velocity)
    {
        SynthEngine::setParameter(engine, ep::noteA + slot, note);
        SynthEngine::setParameter(engine, ep::velA + slot, velocity);
    }

    // A sound with all three oscillators, detune, the ladder and drive.
    void richPatch()
    {
        set("OscBvol", -6);
        set("OscCvol", -9);
        set("OscBpitch", 7);
        set("AADetune", 0.4);
        set("AAOscApulse", 30);
        set("AAOscAamount", 40);
        set("AASlope", 18);
        set("AACutoff", 3000);
        set("AARes", 0.5);
        set("OscApitchAmount", 2);
        set("OscBvolAmount", -50);
        set("AAFilterAmount", 40);
        set("Drive", 1);
        set("midiBPM", 120);
    }
};

TEST_F(Perform, ZeroFramesRendersNothing)
{
    play(0, 60, 100);
    engine->invRate = 0.5;
    EXPECT_EQ(render(0), 0);
    EXPECT_EQ(engine->blockLength, 0);
    EXPECT_EQ(engine->loopBudget, 0);
    EXPECT_EQ(engine->invRate, 1.0 / 44100.0);
    EXPECT_EQ(engine->voices[0].activeFlag, 0.0);
}

TEST_F(Perform, MissingArraysOrBuffersAreAStickyError)
{
    render(4); // sizes the vectors
    std::fill(left.begin(), left.end(), 9.0);
    double* outputs[] = { left.data(), right.data() };
    double* noOutput[] = { left.data(), nullptr };
    double* inputs[] = { in.data() };
    double* noInput[] = { nullptr };

    // Four failing inputs: a null input array, a null output array, a null input buffer, and a
    // null right output buffer.
    const struct
    {
        double* const* inputs;
        double* const* outputs;
    } cases[] = { { nullptr, outputs }, { inputs, nullptr }, { noInput, outputs }, { inputs, noOutput } };
    for (const auto& c : cases)
    {
        // Clears the previous case's sticky error, so each case must raise 101 on its own.
        SynthEngine::resetState(engine);
        EXPECT_EQ(SynthEngine::perform(engine, c.inputs, c.outputs, 4), 101);
        EXPECT_EQ(render(4), 101); // sticky, although every pointer is set now
        EXPECT_EQ(left[0], 9.0);
    }
    EXPECT_EQ(engine->blockLength, 4);
    SynthEngine::resetState(engine);
    EXPECT_EQ(render(4), 0);
    EXPECT_EQ(left[0], 0.0);
}

TEST_F(Perform, IdleEngineGivesExactSilenceWhileTheDelaysAdvance)
{
    EXPECT_EQ(render(300), 0);
    for (int f = 0; f < 300; ++f)
        ASSERT_TRUE(left[f] == 0.0 && right[f] == 0.0) << f;
    EXPECT_EQ(engine->loopBudget, 300 * 100000 - 300);
    for (const DelayBuffer& d : engine->delays)
        EXPECT_EQ(d.readIndex, 300);
}

// At an absurdly low working rate the oscillator core's sub-step count runs
// away and spends the budget. Where the spending voice runs decides what of
// the block is written.
TEST_F(Perform, ASpentBudgetEndsTheCallAfterTheFirstVoicesTurn)
{
    // Slot 8 runs first in runOrder and leaves every frame untouched. Slot 0 runs fifteenth, and
    // only frame 0 is written before the call stops with 100.
    for (const auto& [slot, framesWritten] : { std::pair { 0, 1 }, std::pair { 8, 0 } })
    {
        SynthEngine::resetState(engine);
        SynthEngine::setSampleRate(engine, 1e-3, 4);
        play(slot, 60, 100);
        left.assign(4, 9.0);
        right.assign(4, 9.0);
        EXPECT_EQ(render(4), 100) << "slot " << slot;
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(left[f] != 9.0, f < framesWritten) << "slot " << slot << " frame " << f;
        EXPECT_EQ(render(4), 100); // sticky
        // Restores a normal rate, so the next iteration starts from a working engine.
        SynthEngine::setSampleRate(engine, 44100.0, 4);
    }
}

TEST_F(Perform, VoicesAreIndependentAndSummedBackwardsFromTheLastToRun)
{
    richPatch();
    constexpr int frames = 400;

    std::vector<std::vector<double>> aloneLeft(16), aloneRight(16);
    // Each slot is rendered alone after a full reset, with its own note and velocity; slot 15
    // plays note 70 at velocity 110.
    for (int slot = 0; slot < 16; ++slot)
    {
        SynthEngine::reset(engine, 44100.0, 1024);
        richPatch();
        play(slot, 40 + 2 * slot, 20 + 6 * slot);
        ASSERT_EQ(render(frames), 0);
        aloneLeft[slot].assign(left.begin(), left.begin() + frames);
        aloneRight[slot].assign(right.begin(), right.begin() + frames);
    }

    SynthEngine::reset(engine, 44100.0, 1024);
    richPatch();
    for (int slot = 0; slot < 16; ++slot)
        play(slot, 40 + 2 * slot, 20 + 6 * slot);
    ASSERT_EQ(render(frames), 0);

    for (int f = 0; f < frames; ++f)
    {
        // Floating-point addition is not associative, so the bit-exact match holds only when
        // voices are added in this order: slot 15 first, then positions 14 down to 0 of runOrder.
        double expectedLeft = aloneLeft[runOrder[15]][f];
        double expectedRight = aloneRight[runOrder[15]][f];
        for (int position = 14; position >= 0; --position)
        {
            expectedLeft += aloneLeft[runOrder[position]][f];
            expectedRight += aloneRight[runOrder[position]][f];
        }
        ASSERT_EQ(left[f], expectedLeft) << f;
        ASSERT_EQ(right[f], expectedRight) << f;
    }
}

TEST_F(Perform, ABlockRendersTheSameWholeOrInPieces)
{
    // 30000 frames is more than one call's 32-bit budget can cover.
    for (int total : { 2000, 30000 })
    {
        std::vector<double> whole;
        for (int pieces : { 1, 3 })
        {
            SynthEngine::reset(engine, 44100.0, 1024);
            richPatch();
            play(0, 57, 90);
            play(5, 64, 70);
            left.assign(total, 9.0);
            right.assign(total, 9.0);
            for (int p = 0; p < pieces; ++p)
            {
                // Piece bounds use integer division. For 2000 frames in 3 pieces the bounds are 0,
                // 666, 1333 and 2000, giving pieces of 666, 667 and 667 frames.
                const int begin = total * p / pieces;
                const int end = total * (p + 1) / pieces;
                ASSERT_EQ(render(end - begin, begin), 0);
            }
            if (pieces == 1)
                whole = left;
            else
                EXPECT_EQ(left, whole) << total;
        }
    }
}

TEST_F(Perform, ANoteSoundsReleasesToExactSilenceAndStops)
{
    set("midiBPM", 120);
    set("AAAmpRelease", 50);
    play(0, 60, 100);
    // 22050 frames is half a second at 44100 Hz, with the gate held throughout.
    ASSERT_EQ(render(22050), 0);
    double peak = 0;
    for (int f = 0; f < 22050; ++f)
    {
        ASSERT_TRUE(std::isfinite(left[f]) && std::isfinite(right[f])) << f;
        peak = std::max(peak, std::fabs(left[f]));
    }
    EXPECT_GT(peak, 0.05);
    EXPECT_NE(left[22049], 0.0);
    EXPECT_EQ(engine->voices[0].activeFlag, 1.0);
    EXPECT_EQ(engine->voices[0].gateFlag, 1.0);

    play(0, 60, 0); // note-off: the voice runs on through its release
    left.assign(22050, 9.0);
    ASSERT_EQ(render(22050), 0);
    // The first frame after note-off still sounds, because the release has only begun.
    EXPECT_NE(left[0], 0.0);
    EXPECT_EQ(engine->voices[0].activeFlag, 0.0);
    EXPECT_EQ(engine->voices[0].gateFlag, 0.0);
    EXPECT_EQ(left[22049], 0.0);
    EXPECT_EQ(right[22049], 0.0);

    // Idle from then on: nothing of the voice moves and the output is exact silence.
    const EngineVoice before = engine->voices[0];
    ASSERT_EQ(render(1000), 0);
    for (int f = 0; f < 1000; ++f)
        ASSERT_TRUE(left[f] == 0.0 && right[f] == 0.0) << f;
    EXPECT_EQ(std::memcmp(&before, &engine->voices[0], sizeof before), 0);
}

TEST_F(Perform, EnvelopesWithoutAnAmountStandStill)
{
    play(0, 60, 100);
    ASSERT_EQ(render(100), 0);
    // A reference, so the checks after the second render see the updated voice.
    const EngineVoice& v = engine->voices[0];
    for (int o = 0; o < 3; ++o)
    {
        EXPECT_EQ(v.pitchEnvelope[o].smoothedSustain, 0.5) << o;
        EXPECT_EQ(v.pitchEnvelope[o].attackDecayLevel, 0.0) << o;
        EXPECT_EQ(v.volumeEnvelope[o].attackDecayLevel, 0.0) << o;
    }
    // The filter envelope is called in every frame, whatever its amount.
    EXPECT_NE(v.filterEnvelope.lastGate, 0.0);

    set("OscBpitchAmount", 3);
    set("OscCvolAmount", -20);
    ASSERT_EQ(render(100), 0);
    // Only the envelopes that were given a non-zero amount move; oscillator A's pitch envelope
    // stays at 0.
    EXPECT_NE(v.pitchEnvelope[oscB].attackDecayLevel, 0.0);
    EXPECT_NE(v.volumeEnvelope[oscC].attackDecayLevel, 0.0);
    EXPECT_EQ(v.pitchEnvelope[oscA].attackDecayLevel, 0.0);
}

TEST_F(Perform, ANaNVelocityKeepsTheVoiceIdle)
{
    // Writes the stored value directly, because setParameter would not accept NaN.
    engine->paramValues[ep::velA + 3] = std::nan(""); // the setter would refuse it
    ASSERT_EQ(render(64), 0);
    EXPECT_EQ(engine->voices[3].activeFlag, 0.0);
    EXPECT_EQ(engine->voices[3].oscillator[0].level, 0.0);
    EXPECT_EQ(left[63], 0.0);
}
} // namespace
