// Host parameter changes as the engine receives them: tempo-synced LFO rates,
// glide times and envelope stage times at two tempi, loop factors, level
// offsets, the voice count, and where a fresh instance starts.
#include "ProcessorProbe.h"

#include <gtest/gtest.h>

namespace
{
// Choice items by index.
constexpr float key = 0, twoBars = 1, oneBar = 2, half = 6, quarter = 8, sixteenth = 12; // LFO and glide sync
constexpr float loopFree = 0, loopSync = 1, loopOne = 2, loopHalf = 6;                    // envelope loops

float engineFloat(const PlayingProcessor& p, int index)
{
    return static_cast<float>(p.engine(index));
}
} // namespace

// The bar is four beats: 2000 ms at 120 beats per minute. A synced LFO runs
// once per bar fraction; "Key" runs at the note (the rate stands for a bar).
TEST(ParameterConversion, SyncedLfoRatesFollowTheTempo)
{
    PlayingProcessor p;
    p.set("AAOscASync", 1);
    p.set("OscBSync", 1);

    const struct
    {
        double tempo;
        float choice;
        float rate; // Hz
        float keyMode;
    } cases[] = {
        { 120, quarter, 2.0f, 0 },             // 500 ms
        { 120, key, 0.5f, 1 },                 // one bar, at the key
        { 1, twoBars, 0.0020833334f, 0 },      // 480000 ms
        { 999, sixteenth, 66.6f, 0 },          // 15.015015 ms
        { 60, oneBar, 0.25f, 0 },              // 4000 ms
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tempo << " bpm, choice " << c.choice);
        p.playHead.bpm = c.tempo;
        p.block(); // the tempo change re-sends the synced choices
        p.set("AAOscAspeedSync", c.choice);
        p.set("OscBspeedSync", c.choice);
        EXPECT_FLOAT_EQ(engineFloat(p, ep::AAOscAspeed), c.rate);
        EXPECT_EQ(p.engine(ep::AAOscAspeedSync), c.keyMode);
        EXPECT_FLOAT_EQ(engineFloat(p, ep::OscBspeed), c.rate);
        EXPECT_EQ(p.engine(ep::OscBspeedSync), c.keyMode);
    }
}

TEST(ParameterConversion, FreeSpeedWaitsWhileTheLfoIsSynced)
{
    PlayingProcessor p;
    p.set("AAOscAspeedSync", quarter);
    p.set("AAOscASync", 1);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::AAOscAspeed), 2.0f);

    p.set("AAOscAspeed", 5.0f);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::AAOscAspeed), 2.0f);

    p.set("AAOscASync", 0); // back to the free speed at once
    EXPECT_FLOAT_EQ(engineFloat(p, ep::AAOscAspeed), 5.0f);
}

// A synced glide takes its time from the bar, whatever the knob says; the
// tempo re-send recomputes it.
TEST(ParameterConversion, SyncedGlideTimesFollowTheTempo)
{
    PlayingProcessor p;
    p.block();
    p.set("AAGlide", 300.0f);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::AAGlide), 300.0f);

    p.set("AAGlideSync", quarter);
    p.set("GlideSyncB", half);
    p.set("GlideSyncC", twoBars);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::AAGlide), 500.0f);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::GlideB), 1000.0f);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::GlideC), 4000.0f);
    EXPECT_EQ(p.engine(ep::AAGlideSync), quarter);

    p.set("AAGlide", 700.0f); // the knob moves, the synced time stays
    EXPECT_FLOAT_EQ(engineFloat(p, ep::AAGlide), 500.0f);

    p.playHead.bpm = 60.0;
    p.block();
    EXPECT_FLOAT_EQ(engineFloat(p, ep::AAGlide), 1000.0f);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::GlideB), 2000.0f);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::GlideC), 8000.0f);

    p.playHead.bpm = 1.0;
    p.block();
    EXPECT_FLOAT_EQ(engineFloat(p, ep::GlideC), 480000.0f); // 2 bars of 240 s: the glide range's top

    p.set("AAGlideSync", 0); // "Free": the knob's time again
    EXPECT_FLOAT_EQ(engineFloat(p, ep::AAGlide), 700.0f);
}

// Synced stage times: the knob's 5 .. 1000 ms are 0 .. 0.3305648 of the loop
// length, bar x factor. The synced release also sets the gate and the length.
TEST(ParameterConversion, LoopedStageTimesFollowTheTempo)
{
    PlayingProcessor p;
    p.block();
    p.set("AAFilterAttack", 1000.0f);
    p.set("AAFilterRelease", 5.0f);
    p.set("AAFilterLoop", loopHalf);
    p.set("OscBvolAttack", 1000.0f);
    p.set("OscBvolRelease", 1000.0f);
    p.set("OscBvolLoop", loopSync);

    const struct
    {
        double tempo;
        float filterAttack, oscBvolTime;
    } atTempo[] = {
        { 120, 330.5648f, 661.1296f },
        { 60, 661.1296f, 1322.2592f },
    };
    for (const auto& c : atTempo)
    {
        SCOPED_TRACE(c.tempo);
        p.playHead.bpm = c.tempo;
        p.block();
        EXPECT_FLOAT_EQ(engineFloat(p, ep::AAFilterAttack), c.filterAttack);
        EXPECT_EQ(p.engine(ep::AAFilterRelease), 5.0); // 0.001 of the loop, held at the engine's 5 ms
        EXPECT_FLOAT_EQ(engineFloat(p, ep::filterGate), 0.999f);
        EXPECT_FLOAT_EQ(engineFloat(p, ep::filterBPM), 0.5f);
        EXPECT_EQ(p.engine(ep::AAFilterLoop), 1.0);
        EXPECT_FLOAT_EQ(engineFloat(p, ep::OscBvolAttack), c.oscBvolTime);
        EXPECT_FLOAT_EQ(engineFloat(p, ep::OscBvolRelease), c.oscBvolTime);
        EXPECT_FLOAT_EQ(engineFloat(p, ep::oscBvolGate), 0.6694352f);
        EXPECT_EQ(p.engine(ep::OscBvolLoop), 0.0); // "Sync" follows the tempo without looping
        EXPECT_FLOAT_EQ(engineFloat(p, ep::oscBvolBPM), 1.0f);
    }

    p.set("AAFilterLoop", loopOne);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::AAFilterAttack), 1322.2592f);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::filterBPM), 1.0f);

    // "Free" keeps the last factor and passes plain milliseconds on.
    p.set("AAFilterLoop", loopHalf);
    p.set("AAFilterLoop", loopFree);
    EXPECT_EQ(p.engine(ep::AAFilterLoop), 0.0);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::filterBPM), 0.5f);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::AAFilterAttack), 1000.0f);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::AAFilterRelease), 5.0f);
}

// Host levels reach +6 dB, the engine's 0 dB: every level moves down by 6 dB
// and the engine holds its floor of -70 dB.
TEST(ParameterConversion, OscillatorLevelsMoveDownBySixDecibels)
{
    PlayingProcessor p;
    const struct
    {
        const char* id;
        int index;
        float host, engine;
    } cases[] = {
        { "AAOscAvol", ep::AAOscAvol, 6.0f, 0.0f },
        { "OscBvol", ep::OscBvol, -20.0f, -26.0f },
        { "OscCvol", ep::OscCvol, -67.0f, -70.0f },
        { "AAOscAvol", ep::AAOscAvol, 0.0f, -6.0f },
    };
    for (const auto& c : cases)
    {
        p.set(c.id, c.host);
        EXPECT_FLOAT_EQ(engineFloat(p, c.index), c.engine) << c.id << " at " << c.host;
    }
}

// A fresh instance plays what the host shows: the layout's values, converted.
TEST(ParameterConversion, AFreshInstanceStartsFromItsHostParameters)
{
    PlayingProcessor p;
    for (int sustain : { ep::AAAmpSustain, ep::AAFilterSustain, ep::OscAvolSustain, ep::OscBvolSustain,
                         ep::OscCvolSustain, ep::OscApitchSustain, ep::OscBpitchSustain, ep::OscCpitchSustain })
        EXPECT_EQ(engineFloat(p, sustain), 0.5f) << sustain; // the engine's own default is 0.7
    for (int speed : { ep::AAOscAspeed, ep::OscBspeed, ep::OscCspeed })
        EXPECT_FLOAT_EQ(engineFloat(p, speed), 0.1f) << speed; // the engine's own default is 1 Hz
    EXPECT_FLOAT_EQ(engineFloat(p, ep::AAOscAvol), -6.0f);
    EXPECT_EQ(p.engine(ep::OscBvol), -70.0);
    EXPECT_EQ(p.engine(ep::filterBPM), 0.0); // "Free" handled first: no loop length yet

    // The stored values start at the host's: OSC 2's speed sync is "2", not "Key".
    p.set("OscBSync", 1);
    EXPECT_FLOAT_EQ(engineFloat(p, ep::OscBspeed), 0.25f);
    EXPECT_EQ(p.engine(ep::OscBspeedSync), 0.0);
}

// "AAPolo" picks 1 .. 16 voices; the voices follow at the start of the next block.
TEST(ParameterConversion, VoiceCountFollowsAtTheNextBlock)
{
    PlayingProcessor p;
    EXPECT_EQ(TovkAudioProcessorProbe::voiceCount(p.processor), 1);

    p.set("AAPolo", 15); // "16 voices"
    EXPECT_EQ(TovkAudioProcessorProbe::voiceCount(p.processor), 1);
    p.block();
    EXPECT_EQ(TovkAudioProcessorProbe::voiceCount(p.processor), 16);

    p.set("AAPolo", 0); // "mono"
    p.block();
    EXPECT_EQ(TovkAudioProcessorProbe::voiceCount(p.processor), 1);
}
