// MIDI to voices, as the engine sees it block by block: which voice holds
// which note at what velocity, the pitch wheel and the one-block sync pulses.
#include "ProcessorProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <vector>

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
        { "mono: after a short note, a note held for one block waits once more and sounds a block",
          0,
          { { { on(60, 90), off(60) }, {} },
            { { on(62, 80) }, { { 60, 90 } } },
            { { off(62) }, {} },
            { {}, { { 62, 80 } } },
            { {}, {} } } },
        { "mono: after a short note, a note held for two blocks sounds in the block its key goes up",
          0,
          { { { on(60, 90), off(60) }, {} },
            { { on(62, 80) }, { { 60, 90 } } },
            { {}, {} },
            { { off(62) }, { { 62, 80 } } },
            { {}, {} } } },
        { "mono: a chord released at once ends at once, the note that waited behind it unheard",
          0,
          { { { on(60, 90), on(64, 70) }, {} },
            { {}, { { 60, 90 } } },
            { { off(60), off(64) }, {} },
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
        { "mono to 2 voices in the block the waiting note's key goes up: it sounds that block",
          0,
          { { same, { on(60, 90), on(64, 70) }, {} },
            { same, {}, { { 60, 90 } } },
            { 1, { off(64) }, { { 60, 90 }, { 64, 70 } } },
            { same, {}, { { 60, 90 } } },
            { same, { off(60) }, {} } } },
        { "mono to 2 voices while a short note waits for activation: it sounds one block",
          0,
          { { same, { on(60, 90) }, {} },
            { same, { on(64, 70), off(64) }, { { 60, 90 } } },
            { 1, {}, { { 60, 90 }, { 64, 70 } } },
            { same, {}, { { 60, 90 } } },
            { same, { off(60) }, {} } } },
        { "3 to 2 voices, then 6 as the silenced note's key goes up: it has sounded, so it ends there",
          2,
          { { same, { on(44, 90), on(74, 80) }, {} },
            { same, { on(22, 70) }, { { 44, 90 }, { 74, 80 } } },
            { same, {}, { { 44, 90 }, { 74, 80 }, { 22, 70 } } },
            { 1, {}, { { 44, 90 }, { 74, 80 } } },
            { 5, { off(22) }, { { 44, 90 }, { 74, 80 } } },
            { same, {}, { { 44, 90 }, { 74, 80 } } },
            { same, { off(44), off(74) }, {} } } },
        { "9 to 8 voices as two short notes end and the ninth's key goes up: it has sounded, so it ends there",
          8,
          { { same,
              { on(40, 10), on(41, 11), on(42, 12), on(43, 13), on(44, 14), on(45, 15), on(50, 60), off(50), on(51, 55),
                off(51), on(63, 50) },
              {} },
            { same, {}, { { 40, 10 }, { 41, 11 }, { 42, 12 }, { 43, 13 }, { 44, 14 }, { 45, 15 }, { 50, 60 }, { 51, 55 }, { 63, 50 } } },
            { 7, { off(63) }, voicesFrom(40, 6) }, // the short notes' voices rest
            { same, {}, voicesFrom(40, 6) },
            { same, {}, voicesFrom(40, 6) },
            { same, { off(40), off(41), off(42), off(43), off(44), off(45) }, {} } } },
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

// Random play from a fixed seed, checked block by block against a small model
// of the rules: which keys are down, and each note's velocity, which names
// it (no two notes alive at once share one). After every block:
// - a note whose key is down is in the slots (sounding, waiting or about to
//   start), and no note sounds in two voices;
// - a key-up ends its note: a note that has sounded in any block before is
//   silent from its key-up's block on, wherever "Mono/Poly" moved it, and
//   every note is gone from the slots two blocks after its key-up at the
//   latest;
// - no voice stays free while a note waits, unless it rests for a block
//   after a short note;
// - the voices free at a block start go to the notes that waited and to the
//   notes that arrived, waiting notes first, and a note given a voice there
//   sounds through that block, even when its key goes up in it, unless it
//   has sounded before;
// - a waiting note never heard whose key goes up while a voice rests waits
//   once more.
TEST(VoiceAssignment, RandomPlayKeepsTheRules)
{
    using Probe = TovkAudioProcessorProbe;
    struct Note
    {
        int key;
        int keyUp = -1;     // the block of its key-up; -1 while the key is down
        bool heard = false; // it sounded in a block before this one
    };
    const int voiceChoices[] = { 0, 0, 0, 1, 2, 3, 4, 7, 15 }; // "AAPolo": mono most often
    const int keys[] = { 60, 61, 62, 63, 64, 65 };             // few, so that keys are struck again while held
    constexpr int zeroVelocity = 127;                           // for note number 0, which never sounds
    std::mt19937 random(20261213u);
    const auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
    const auto pick = [&random](const auto& from) { return from[random() % std::size(from)]; };

    int checkedBlocks = 0;
    PlayingProcessor p(16);
    for (int sequence = 0; sequence < 2000; ++sequence)
    {
        SCOPED_TRACE(testing::Message() << "sequence " << sequence);
        // Every key up, and the last notes gone, before the next sequence.
        std::vector<juce::MidiMessage> allUp;
        for (const int key : keys)
            allUp.push_back(off(key));
        p.block(allUp);
        for (int block = 0; block < 3; ++block)
            p.block();
        ASSERT_TRUE(Probe::notesInSlots(p.processor).empty());
        p.set("AAPolo", static_cast<float>(pick(voiceChoices)));
        p.block();
        std::map<int, Note> alive; // by velocity
        std::vector<int> lastVoices(16, 0); // velocity per voice after the block before; 0 for none
        std::vector<std::pair<int, bool>> lastSlots; // velocity and pending, after the block before
        int lastCount = 0;

        for (int block = 0; block < 24; ++block)
        {
            SCOPED_TRACE(testing::Message() << "block " << block);
            if (block > 0 && chance(15))
                p.set("AAPolo", static_cast<float>(pick(voiceChoices)));

            std::vector<juce::MidiMessage> events;
            int firstKeyUpAt = -1; // the event index of the block's first note-off
            std::map<int, int> keyUpAt; // velocity -> index of its note-off in the block
            const int eventCount = static_cast<int>(random() % 5);
            for (int e = 0; e < eventCount; ++e)
            {
                const int kind = static_cast<int>(random() % 100);
                if (kind < 45 && alive.size() < 100)
                {
                    int velocity = 0;
                    do
                        velocity = 1 + static_cast<int>(random() % 126);
                    while (alive.count(velocity) > 0);
                    const int key = pick(keys);
                    alive[velocity] = { key };
                    events.push_back(on(key, velocity));
                }
                else if (kind < 50)
                {
                    events.push_back(on(0, zeroVelocity));
                }
                else
                {
                    const int key = kind < 52 ? 0 : pick(keys);
                    events.push_back(kind < 80 ? off(key) : on(key, 0));
                    if (firstKeyUpAt < 0)
                        firstKeyUpAt = static_cast<int>(events.size()) - 1;
                    for (auto& [velocity, note] : alive)
                        if (note.key == key && note.keyUp < 0)
                        {
                            note.keyUp = block;
                            keyUpAt[velocity] = static_cast<int>(events.size()) - 1;
                        }
                }
            }

            p.block(events, 1 + static_cast<int>(random() % 16));
            ++checkedBlocks;

            const int count = Probe::voiceCount(p.processor);
            std::vector<int> voices(16, 0);
            std::map<int, int> sounding; // velocity -> voice
            for (int v = 0; v < 16; ++v)
            {
                voices[static_cast<size_t>(v)] = static_cast<int>(p.engine(ep::velA + v));
                const int velocity = voices[static_cast<size_t>(v)];
                if (velocity == 0)
                    continue;
                ASSERT_LT(v, count) << "a voice above the count sounds";
                ASSERT_EQ(alive.count(velocity), 1u) << "voice " << v << " sounds an unknown note, velocity " << velocity;
                ASSERT_EQ(static_cast<int>(p.engine(ep::noteA + v)), alive[velocity].key) << "voice " << v;
                ASSERT_TRUE(sounding.emplace(velocity, v).second) << "a note sounds in two voices";
            }

            std::map<int, bool> inSlots; // velocity -> pending
            std::vector<std::pair<int, bool>> slots;
            for (const Probe::SlotNote& held : Probe::notesInSlots(p.processor))
            {
                ASSERT_NE(held.velocity, zeroVelocity) << "note number 0 was taken";
                ASSERT_EQ(alive.count(held.velocity), 1u) << "slot " << held.slot << " holds an unknown note";
                ASSERT_EQ(held.note, alive[held.velocity].key) << "slot " << held.slot;
                ASSERT_TRUE(inSlots.emplace(held.velocity, held.pending).second) << "a note is in two slots";
                slots.push_back({ held.velocity, held.pending });
            }

            // Held notes stay; released ones end.
            const auto soundedBefore = [&](int velocity) {
                return std::find(lastVoices.begin(), lastVoices.begin() + std::min(lastCount, count), velocity)
                       != lastVoices.begin() + std::min(lastCount, count);
            };
            for (const auto& [velocity, note] : alive)
            {
                if (note.keyUp < 0)
                {
                    EXPECT_EQ(inSlots.count(velocity), 1u) << "a held note left the slots, key " << note.key;
                }
                else
                {
                    if (note.heard)
                    {
                        EXPECT_EQ(sounding.count(velocity), 0u) << "a note sounds on after its key-up, key " << note.key;
                        EXPECT_EQ(inSlots.count(velocity), 0u) << "a note that has sounded stays after its key-up, key " << note.key;
                    }
                    if (block > note.keyUp + 2)
                    {
                        EXPECT_EQ(inSlots.count(velocity), 0u) << "a released note stays, key " << note.key;
                    }
                }
            }

            // A free voice while a note waits is a voice that rests: one
            // that sounded a short note (its key already up) last block.
            const auto rests = [&](int v) {
                const int velocity = lastVoices[static_cast<size_t>(v)];
                return v < count && velocity != 0 && alive.count(velocity) > 0 && alive[velocity].keyUp >= 0
                       && alive[velocity].keyUp < block;
            };
            bool anyRests = false;
            for (int v = 0; v < count; ++v)
                anyRests = anyRests || rests(v);
            const bool aNoteWaits = std::any_of(inSlots.begin(), inSlots.end(), [&](const auto& entry) {
                return !entry.second && sounding.count(entry.first) == 0;
            });
            for (int v = 0; v < count && aNoteWaits; ++v)
                EXPECT_TRUE(voices[static_cast<size_t>(v)] != 0 || rests(v)) << "voice " << v << " is free while a note waits";

            // The block start's free voices: to the waiting notes first, then
            // to the notes that arrived; each sounds through this block. A
            // waiting note that has sounded ends at its key-up's block start,
            // and a voice the block start gave it goes on within the block,
            // where a note whose key goes up too ends unheard (a chord
            // released at once): such voices are not counted.
            if (block > 0)
            {
                int freeVoices = 0;
                for (int v = 0; v < count; ++v)
                    freeVoices += lastVoices[static_cast<size_t>(v)] == 0 ? 1 : 0;
                int waited = 0, arrived = 0, waitedSound = 0, arrivedSound = 0;
                for (const auto& [velocity, pending] : lastSlots)
                {
                    const auto note = alive.find(velocity);
                    const bool keyUpHere = note != alive.end() && note->second.keyUp == block;
                    const bool heldBefore = note != alive.end() && (note->second.keyUp < 0 || keyUpHere);
                    if (!pending && !soundedBefore(velocity) && keyUpHere && note->second.heard)
                    {
                        --freeVoices;
                    }
                    else if (!pending && !soundedBefore(velocity) && heldBefore)
                    {
                        ++waited;
                        waitedSound += sounding.count(velocity) > 0 ? 1 : 0;
                    }
                    else if (pending)
                    {
                        ++arrived;
                        arrivedSound += sounding.count(velocity) > 0 ? 1 : 0;
                    }
                }
                EXPECT_GE(waitedSound, std::min(freeVoices, waited)) << "a waiting note given a voice did not sound";
                EXPECT_GE(waitedSound + arrivedSound, std::min(freeVoices, waited + arrived))
                    << "a note given a voice did not sound";

                // A waiting note never heard, released while a voice rests,
                // tries once more (unless a note-off before its own freed a
                // voice).
                for (const auto& [velocity, pending] : lastSlots)
                {
                    const auto up = keyUpAt.find(velocity);
                    if (!pending && !alive[velocity].heard && anyRests && up != keyUpAt.end()
                        && up->second == firstKeyUpAt && sounding.count(velocity) == 0)
                    {
                        EXPECT_EQ(inSlots.count(velocity), 1u) << "a waiting note released while a voice rests was dropped";
                    }
                }
            }

            for (const auto& [velocity, voice] : sounding)
                alive[velocity].heard = true;

            // Notes gone for good free their velocities.
            for (auto it = alive.begin(); it != alive.end();)
                it = it->second.keyUp >= 0 && inSlots.count(it->first) == 0 && block > it->second.keyUp + 2
                         ? alive.erase(it)
                         : std::next(it);
            lastVoices = voices;
            lastSlots = slots;
            lastCount = count;
            if (testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_EQ(checkedBlocks, 2000 * 24);
}
