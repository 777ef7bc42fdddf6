// MIDI to voices, as the engine sees it block by block: which voice holds
// which note at what velocity, the pitch wheel and the one-block sync pulses.
#include "ProcessorProbe.h"

#include <gtest/gtest.h>

namespace
{
juce::MidiMessage on(int note, int velocity = 100)
{
    return juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity));
}

juce::MidiMessage off(int note)
{
    return juce::MidiMessage::noteOff(1, note);
}

struct Voice
{
    int note, velocity;
};

// One block: its events, then the engine's voices from A on (every voice
// beyond the list must be silent; a silent voice's note is not checked).
struct Block
{
    std::vector<juce::MidiMessage> events;
    std::vector<Voice> voices;
};

struct Sequence
{
    const char* name;
    float voiceChoice; // "AAPolo": 0 is mono, 15 is 16 voices
    std::vector<Block> blocks;
};

std::vector<juce::MidiMessage> notesFrom(int first, int count)
{
    std::vector<juce::MidiMessage> events;
    for (int i = 0; i < count; ++i)
        events.push_back(on(first + i, 10 + i));
    return events;
}

std::vector<Voice> voicesFrom(int first, int count)
{
    std::vector<Voice> voices;
    for (int i = 0; i < count; ++i)
        voices.push_back({ first + i, 10 + i });
    return voices;
}

void expectVoices(const PlayingProcessor& p, const std::vector<Voice>& expected)
{
    for (int v = 0; v < 16; ++v)
    {
        SCOPED_TRACE(testing::Message() << "voice " << v);
        const Voice want = v < static_cast<int>(expected.size()) ? expected[static_cast<size_t>(v)] : Voice { 0, 0 };
        EXPECT_EQ(p.engine(ep::velA + v), want.velocity);
        if (want.velocity != 0)
        {
            EXPECT_EQ(p.engine(ep::noteA + v), want.note);
        }
    }
}
} // namespace

TEST(VoiceAssignment, EventSequences)
{
    std::vector<Voice> seventeenthInC = voicesFrom(40, 16);
    seventeenthInC[2] = { 80, 99 };

    const Sequence sequences[] = {
        { "a note sounds from the block after its note-on, its release from its note-off",
          0,
          { { { on(60, 100) }, {} }, { {}, { { 60, 100 } } }, { { off(60) }, {} } } },
        { "16 voices: 16 notes sound, a 17th waits and takes the first voice freed",
          15,
          { { notesFrom(40, 16), {} },
            { {}, voicesFrom(40, 16) },
            { { on(80, 99) }, voicesFrom(40, 16) },
            { {}, voicesFrom(40, 16) },
            { { off(42) }, seventeenthInC } } },
        { "mono: a second key waits, then takes the voice with its own velocity",
          0,
          { { { on(60, 100) }, {} },
            { { on(64, 70) }, { { 60, 100 } } },
            { {}, { { 60, 100 } } },
            { { off(60) }, { { 64, 70 } } },
            { { off(64) }, {} } } },
        { "a note-on and its note-off in one block sound for one block",
          15,
          { { { on(60), off(60) }, {} }, { {}, { { 60, 100 } } }, { {}, {} }, { {}, {} } } },
        { "a note released in the block that starts it sounds for that block",
          15,
          { { { on(60) }, {} }, { { off(60) }, { { 60, 100 } } }, { {}, {} } } },
        { "on, off and on of one key in one block: the short note and the held one",
          15,
          { { { on(60, 90), off(60), on(60, 50) }, {} },
            { {}, { { 60, 90 }, { 60, 50 } } },
            { {}, { { 0, 0 }, { 60, 50 } } },
            { { off(60) }, {} } } },
        { "mono: on, off and on of one key in one block: the voice rests a block, then attacks again",
          0,
          { { { on(60, 90), off(60), on(60, 50) }, {} },
            { {}, { { 60, 90 } } },
            { {}, {} },
            { {}, { { 60, 50 } } },
            { { off(60) }, {} } } },
        { "mono: short notes in consecutive blocks each sound, one block apart",
          0,
          { { { on(60, 90), off(60) }, {} },
            { { on(62, 80), off(62) }, { { 60, 90 } } },
            { {}, {} },
            { {}, { { 62, 80 } } },
            { {}, {} } } },
        { "mono: a short note while a key is held never sounds",
          0,
          { { { on(60, 90) }, {} },
            { { on(64, 80), off(64) }, { { 60, 90 } } },
            { {}, { { 60, 90 } } },
            { { off(60) }, {} },
            { {}, {} } } },
        { "all voices busy: a short note waiting for a voice is dropped",
          1,
          { { { on(60, 90), on(62, 80) }, {} },
            { { on(64, 70), off(64) }, { { 60, 90 }, { 62, 80 } } },
            { { off(60) }, { { 0, 0 }, { 62, 80 } } },
            { {}, { { 0, 0 }, { 62, 80 } } } } },
        { "a held key struck and released in one block: the held note ends, the strike sounds a block",
          15,
          { { { on(60, 90) }, {} },
            { {}, { { 60, 90 } } },
            { { on(60, 50), off(60) }, {} },
            { {}, { { 0, 0 }, { 60, 50 } } },
            { {}, {} } } },
        { "a key struck again takes a second voice; one note-off releases both",
          15,
          { { { on(60, 90) }, {} },
            { { on(60, 50) }, { { 60, 90 } } },
            { {}, { { 60, 90 }, { 60, 50 } } },
            { { off(60) }, {} } } },
        { "note number 0 never sounds",
          15,
          { { { on(0), on(62, 80) }, {} }, { {}, { { 62, 80 } } }, { { off(0) }, { { 62, 80 } } } } },
        { "the channel makes no difference",
          15,
          { { { juce::MidiMessage::noteOn(3, 60, juce::uint8 { 90 }), juce::MidiMessage::noteOn(16, 64, juce::uint8 { 80 }) },
              {} },
            { {}, { { 60, 90 }, { 64, 80 } } },
            { { juce::MidiMessage::noteOff(7, 60) }, { { 0, 0 }, { 64, 80 } } } } },
    };

    for (const Sequence& sequence : sequences)
    {
        SCOPED_TRACE(sequence.name);
        PlayingProcessor p;
        p.set("AAPolo", sequence.voiceChoice);
        for (size_t b = 0; b < sequence.blocks.size(); ++b)
        {
            SCOPED_TRACE(testing::Message() << "block " << b);
            p.block(sequence.blocks[b].events);
            expectVoices(p, sequence.blocks[b].voices);
        }
    }
}

// Fewer voices silence the upper ones but keep their notes waiting; a voice
// freed later takes the waiting note of the lowest slot.
TEST(VoiceAssignment, LoweringTheVoiceCountKeepsNotesWaiting)
{
    PlayingProcessor p;
    p.set("AAPolo", 7); // 8 voices
    p.block(notesFrom(40, 8));
    p.block();
    expectVoices(p, voicesFrom(40, 8));

    p.set("AAPolo", 3); // 4 voices
    p.block();
    expectVoices(p, voicesFrom(40, 4));

    p.block({ off(41) });
    expectVoices(p, { { 40, 10 }, { 44, 14 }, { 42, 12 }, { 43, 13 } });

    p.set("AAPolo", 15); // the waiting notes sound again, in the free voices from E on
    p.block();
    expectVoices(p, { { 40, 10 }, { 44, 14 }, { 42, 12 }, { 43, 13 }, { 45, 15 }, { 46, 16 }, { 47, 17 } });
}

// The voice count changed between blocks, with notes held, waiting or just
// struck. New voices go at once to the notes that have waited longest; a note
// that has a voice or waits for one keeps it until its note-off, and every
// note-off finds its note.
TEST(VoiceAssignment, VoiceCountChanges)
{
    constexpr float same = -1.0f;
    struct Step
    {
        float voiceChoice; // "AAPolo" set before the block, unless `same`
        std::vector<juce::MidiMessage> events;
        std::vector<Voice> voices;
    };
    struct Case
    {
        const char* name;
        float voiceChoice;
        std::vector<Step> steps;
    };

    const Case cases[] = {
        { "mono to 2 voices: the waiting note takes the new voice and keeps it when another key comes",
          0,
          { { same, { on(60, 90), on(62, 80), on(64, 70) }, {} },
            { same, {}, { { 60, 90 } } },
            { same, { off(62) }, { { 60, 90 } } },
            { 1, {}, { { 60, 90 }, { 64, 70 } } },
            { same, { on(67, 60) }, { { 60, 90 }, { 64, 70 } } },
            { same, {}, { { 60, 90 }, { 64, 70 } } },
            { same, { off(64) }, { { 60, 90 }, { 67, 60 } } },
            { same, { off(67) }, { { 60, 90 } } },
            { same, { off(60) }, {} } } },
        { "mono to 3 voices: the oldest waiting notes take the new voices, not the ones in the lowest slots",
          0,
          { { same, { on(60, 90), on(62, 80), on(64, 70), on(65, 65) }, {} },
            { same, { off(62) }, { { 60, 90 } } },
            { same, { on(67, 60) }, { { 60, 90 } } }, // waits in the slot 62 left
            { same, {}, { { 60, 90 } } },
            { 1, {}, { { 60, 90 }, { 64, 70 } } },
            { 2, {}, { { 60, 90 }, { 64, 70 }, { 65, 65 } } },
            { same, { off(64) }, { { 60, 90 }, { 67, 60 }, { 65, 65 } } },
            { same, { off(60), off(65), off(67) }, {} } } },
        { "mono to 3 voices in one step, oldest first",
          0,
          { { same, { on(60, 90), on(62, 80), on(64, 70), on(65, 65) }, {} },
            { same, { off(62) }, { { 60, 90 } } },
            { same, { on(67, 60) }, { { 60, 90 } } },
            { same, {}, { { 60, 90 } } },
            { 2, {}, { { 60, 90 }, { 64, 70 }, { 65, 65 } } },
            { same, { off(60) }, { { 67, 60 }, { 64, 70 }, { 65, 65 } } },
            { same, { off(64), off(65), off(67) }, {} } } },
        { "2 to 3 voices while a younger note waits for activation in the new voice's slot",
          1,
          { { same, { on(60, 90), on(62, 80), on(64, 70), on(65, 65) }, {} },
            { same, {}, { { 60, 90 }, { 62, 80 } } },
            { same, { off(64) }, { { 60, 90 }, { 62, 80 } } },
            { same, { on(67, 60) }, { { 60, 90 }, { 62, 80 } } },
            { 2, {}, { { 60, 90 }, { 62, 80 }, { 65, 65 } } },
            { same, { off(65) }, { { 60, 90 }, { 62, 80 }, { 67, 60 } } },
            { same, { off(60), off(62), off(67) }, {} } } },
        { "2 to 4 voices with one note waiting: it sounds, the next key takes the last voice",
          1,
          { { same, { on(60, 90), on(62, 80), on(64, 70) }, {} },
            { same, {}, { { 60, 90 }, { 62, 80 } } },
            { 3, {}, { { 60, 90 }, { 62, 80 }, { 64, 70 } } },
            { same, { on(65, 65) }, { { 60, 90 }, { 62, 80 }, { 64, 70 } } },
            { same, {}, { { 60, 90 }, { 62, 80 }, { 64, 70 }, { 65, 65 } } },
            { same, { off(60), off(62), off(64), off(65) }, {} } } },
        { "4 voices to mono: the held notes wait and come back in turn",
          3,
          { { same, { on(60, 90), on(62, 80), on(64, 70) }, {} },
            { same, {}, { { 60, 90 }, { 62, 80 }, { 64, 70 } } },
            { 0, {}, { { 60, 90 } } },
            { same, { off(60) }, { { 62, 80 } } },
            { same, { off(62) }, { { 64, 70 } } },
            { same, { off(64) }, {} } } },
        { "4 to 2 voices with the first voice free: a silenced note takes it, a new key waits",
          3,
          { { same, { on(60, 90), on(62, 80), on(64, 70) }, {} },
            { same, {}, { { 60, 90 }, { 62, 80 }, { 64, 70 } } },
            { same, { off(60) }, { { 0, 0 }, { 62, 80 }, { 64, 70 } } },
            { 1, {}, { { 64, 70 }, { 62, 80 } } },
            { same, { on(67, 60) }, { { 64, 70 }, { 62, 80 } } },
            { same, {}, { { 64, 70 }, { 62, 80 } } },
            { same, { off(62) }, { { 64, 70 }, { 67, 60 } } },
            { same, { off(64), off(67) }, {} } } },
        { "4 voices to mono as a short note ends: the voice goes to a held note, not to the short one",
          3,
          { { same, { on(60, 90) }, {} },
            { same, { on(64, 70), on(65, 65) }, { { 60, 90 } } },
            { same, { off(64), off(60) }, { { 0, 0 }, { 64, 70 }, { 65, 65 } } },
            { 0, {}, { { 65, 65 } } },
            { same, { off(65) }, {} } } },
        { "mono to 2 voices while a short note waits for activation: it sounds one block",
          0,
          { { same, { on(60, 90) }, {} },
            { same, { on(64, 70), off(64) }, { { 60, 90 } } },
            { 1, {}, { { 60, 90 }, { 64, 70 } } },
            { same, {}, { { 60, 90 } } },
            { same, { off(60) }, {} } } },
    };

    for (const Case& sequence : cases)
    {
        SCOPED_TRACE(sequence.name);
        PlayingProcessor p;
        p.set("AAPolo", sequence.voiceChoice);
        for (size_t s = 0; s < sequence.steps.size(); ++s)
        {
            SCOPED_TRACE(testing::Message() << "block " << s);
            const Step& step = sequence.steps[s];
            if (step.voiceChoice != same)
                p.set("AAPolo", step.voiceChoice);
            p.block(step.events);
            expectVoices(p, step.voices);
        }
    }
}

TEST(VoiceAssignment, PitchWheelSpansOneSemitoneEachWay)
{
    PlayingProcessor p;
    const std::pair<int, float> cases[] = { { 0, -1.0f }, { 16383, 1.0f }, { 8192, 1.0f / 16383.0f }, { 4096, -0.49996948f } };
    for (const auto& [wheel, semitones] : cases)
    {
        p.block({ juce::MidiMessage::pitchWheel(1, wheel) });
        EXPECT_FLOAT_EQ(static_cast<float>(p.engine(ep::pitchWheel)), semitones) << wheel;
    }

    // The last event of a block wins.
    p.block({ juce::MidiMessage::pitchWheel(1, 0), juce::MidiMessage::pitchWheel(2, 16383) });
    EXPECT_EQ(p.engine(ep::pitchWheel), 1.0);
}

// A note that starts in the first voice resets the oscillators' LFO phases
// for exactly one block, the block after the note starts; OSC 1's LFO keeps
// running when it follows the key.
TEST(VoiceAssignment, SyncPulsesLastOneBlock)
{
    for (const float osc1SpeedSync : { 1.0f, 0.0f })
    {
        SCOPED_TRACE(osc1SpeedSync == 0.0f ? "OSC 1 LFO at the key" : "OSC 1 LFO synced to the tempo");
        PlayingProcessor p;
        p.set("AAPolo", 1);
        p.set("AAOscAspeedSync", osc1SpeedSync);

        const struct
        {
            std::vector<juce::MidiMessage> events;
            double pulse; // of OSC 2 and OSC 3; OSC 1 too unless it follows the key
        } blocks[] = {
            { { on(60) }, 0 }, // note-on
            { {}, 0 },         // the note starts
            { { on(64) }, 1 }, // the pulse; the second note lands in voice B: no pulse
            { {}, 0 },
            { {}, 0 },
        };
        for (size_t b = 0; b < std::size(blocks); ++b)
        {
            p.block(blocks[b].events);
            EXPECT_EQ(p.engine(ep::oscSync), osc1SpeedSync != 0.0f ? blocks[b].pulse : 0.0) << "block " << b;
            EXPECT_EQ(p.engine(ep::oscBSync), blocks[b].pulse) << "block " << b;
            EXPECT_EQ(p.engine(ep::oscCSync), blocks[b].pulse) << "block " << b;
        }
    }
}
