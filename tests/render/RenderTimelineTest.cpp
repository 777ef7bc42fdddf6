// The render tool's time line: where a MIDI file's notes fall in seconds, and
// what the play head tells the plug-in at the start of each block (tempo,
// position, time signature), with and without an explicit tempo.
#include "MidiBytes.h"
#include "RenderTimeline.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace midi_bytes;

constexpr std::uint16_t ticksPerBeat = 480;
constexpr double rate = 48000.0;

// The header's time division of SMPTE time: minus the frames per second in
// its upper byte, the subframes per frame in its lower.
constexpr std::uint16_t smpte(int frames, int subframes)
{
    return static_cast<std::uint16_t>(((256 - frames) << 8) | subframes);
}

std::optional<render_timeline::Timeline> timelineOf(const juce::MemoryBlock& bytes, std::optional<double> tempo,
                                                    juce::String& error)
{
    juce::MemoryInputStream stream(bytes, false);
    juce::MidiFile midi;
    if (!midi.readFrom(stream))
    {
        error = "unreadable";
        return std::nullopt;
    }
    return render_timeline::fromMidiFile(midi, tempo, error);
}

std::vector<double> noteOnSeconds(const render_timeline::Timeline& timeline)
{
    std::vector<double> seconds;
    for (const juce::MidiMessageSequence::MidiEventHolder* event : timeline.events)
        if (event->message.isNoteOn())
            seconds.push_back(event->message.getTimeStamp());
    return seconds;
}

juce::AudioPlayHead::TimeSignature signatureOf(const juce::AudioPlayHead::PositionInfo& position)
{
    return position.getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature { 0, 0 });
}

juce::AudioPlayHead::PositionInfo positionAt(const render_timeline::Timeline& timeline, juce::int64 sample)
{
    render_timeline::TimelinePlayHead playHead(timeline.tempo, rate);
    playHead.samples = sample;
    return *playHead.getPosition();
}

// Notes at beats 1, 4 and 6 of a file in ticks per beat.
Track notes()
{
    return { noteOn(480, 60), noteOff(240, 60), noteOn(1200, 62), noteOff(240, 62), noteOn(720, 64), noteOff(240, 64) };
}

struct Probe
{
    juce::int64 sample; // the start of a block
    double bpm;         // exactly, as the plug-in reads it
    double beat;
};

struct FileCase
{
    const char* name;
    juce::MemoryBlock file;
    std::optional<double> tempo; // given with --tempo
    std::vector<double> noteOns; // seconds
    std::vector<Probe> probes;
};

// 90 bpm is 666667 microseconds per beat in a file, 140 bpm 428571: a beat
// lasts 0.666667 or 0.428571 s, while the play head shows the whole tempo.
TEST(RenderTimeline, NotesAndThePlayHeadFollowTheTempoMap)
{
    const double beat90 = 0.666667, beat140 = 0.428571;
    const double change = 4 * beat90; // 90 to 140 bpm at beat 4, inside the block that starts at sample 128000
    const Track tempoTrack = { tempo(0, 666667), tempo(1920, 428571) };

    const FileCase cases[] = {
        { "no tempo event: 120 bpm", file(ticksPerBeat, { notes() }), std::nullopt, { 0.5, 2.0, 3.0 },
          { { 0, 120.0, 0.0 }, { 96000, 120.0, 4.0 } } },
        { "90 bpm", file(ticksPerBeat, { { tempo(0, 666667) }, notes() }), std::nullopt,
          { beat90, 4 * beat90, 6 * beat90 },
          { { 0, 90.0, 0.0 }, { 96000, 90.0, 2.0 / beat90 } } },
        { "90 bpm, then 140 from beat 4", file(ticksPerBeat, { tempoTrack, notes() }), std::nullopt,
          { beat90, change, change + 2 * beat140 },
          { { 0, 90.0, 0.0 },
            { 128000, 90.0, 128000 / rate / beat90 },
            { 128512, 140.0, 4.0 + (128512 / rate - change) / beat140 },
            { 240000, 140.0, 4.0 + (5.0 - change) / beat140 } } },
        { "90 then 140, played at --tempo 100", file(ticksPerBeat, { tempoTrack, notes() }), 100.0, { 0.6, 2.4, 3.6 },
          { { 0, 100.0, 0.0 }, { 128512, 100.0, 128512 / rate / 0.6 } } },
        { "no tempo event, played at --tempo 60", file(ticksPerBeat, { notes() }), 60.0, { 1.0, 4.0, 6.0 },
          { { 240000, 60.0, 5.0 } } },
        { "two tempos at one moment: the later track's", file(ticksPerBeat, { { tempo(0, 500000) }, { tempo(0, 666667) }, notes() }),
          std::nullopt, { beat90, 4 * beat90, 6 * beat90 }, { { 0, 90.0, 0.0 } } },
        // 25 frames of 40 subframes: a millisecond per tick, whatever the tempo.
        { "SMPTE time at 90 bpm", file(smpte(25, 40), { { tempo(0, 666667) }, notes() }),
          std::nullopt, { 0.48, 1.92, 2.88 }, { { 96000, 90.0, 2.0 / beat90 } } },
        { "SMPTE time at --tempo 100", file(smpte(25, 40), { { tempo(0, 666667) }, notes() }),
          100.0, { 0.48, 1.92, 2.88 }, { { 96000, 100.0, 2.0 / 0.6 } } },
    };

    for (const FileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::String error;
        const std::optional<render_timeline::Timeline> timeline = timelineOf(c.file, c.tempo, error);
        ASSERT_TRUE(timeline.has_value()) << error;

        const std::vector<double> played = noteOnSeconds(*timeline);
        ASSERT_EQ(played.size(), c.noteOns.size());
        for (size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(played[i], c.noteOns[i], 1.0e-9) << "note " << i;

        for (const Probe& probe : c.probes)
        {
            const juce::AudioPlayHead::PositionInfo position = positionAt(*timeline, probe.sample);
            EXPECT_EQ(position.getBpm().orFallback(0.0), probe.bpm) << "at sample " << probe.sample;
            EXPECT_NEAR(position.getPpqPosition().orFallback(-1.0), probe.beat, 1.0e-9) << "at sample " << probe.sample;
            EXPECT_EQ(position.getTimeInSamples().orFallback(-1), probe.sample);
            EXPECT_DOUBLE_EQ(position.getTimeInSeconds().orFallback(-1.0), probe.sample / rate);
            EXPECT_TRUE(position.getIsPlaying());
        }
    }
}

// The time signature in force and the beat of the bar's start: 3/4 from the
// start, 7/8 from beat 6, at 120 bpm.
TEST(RenderTimeline, ThePlayHeadCountsTheFilesBars)
{
    juce::String error;
    const auto timeline =
        timelineOf(file(ticksPerBeat, { { timeSignature(0, 3, 2), timeSignature(2880, 7, 3) }, notes() }), std::nullopt, error);
    ASSERT_TRUE(timeline.has_value()) << error;

    const struct
    {
        juce::int64 sample;
        int numerator, denominator;
        double barStart;
    } probes[] = {
        { 0, 3, 4, 0.0 }, { 96000, 3, 4, 3.0 }, { 143999, 3, 4, 3.0 }, { 144000, 7, 8, 6.0 }, { 240000, 7, 8, 9.5 },
    };
    for (const auto& probe : probes)
    {
        const juce::AudioPlayHead::PositionInfo position = positionAt(*timeline, probe.sample);
        const juce::AudioPlayHead::TimeSignature signature = signatureOf(position);
        EXPECT_EQ(signature.numerator, probe.numerator) << "at sample " << probe.sample;
        EXPECT_EQ(signature.denominator, probe.denominator) << "at sample " << probe.sample;
        EXPECT_NEAR(position.getPpqPositionOfLastBarStart().orFallback(-1.0), probe.barStart, 1.0e-9)
            << "at sample " << probe.sample;
    }
}

// A file without a usable time division is refused with a reason; tempo and
// time signature events whose data make no sense are left out, so the file
// plays at 120 bpm in 4/4.
TEST(RenderTimeline, OddFilesGetADefinedResult)
{
    const struct
    {
        const char* name;
        juce::MemoryBlock file;
        bool readable;
    } cases[] = {
        { "no ticks per beat", file(0, { notes() }), false },
        { "SMPTE frames without subframes", file(smpte(25, 0), { notes() }), false },
        { "a tempo of two bytes", file(ticksPerBeat, { { { 0, { 0xff, 0x51, 0x02, 0x0a, 0x2c } } }, notes() }), true },
        { "a tempo of 0 microseconds", file(ticksPerBeat, { { tempo(0, 0) }, notes() }), true },
        { "a time signature of 0 beats", file(ticksPerBeat, { { timeSignature(0, 0, 2) }, notes() }), true },
        { "a time signature in 512ths", file(ticksPerBeat, { { timeSignature(0, 3, 9) }, notes() }), true },
        { "a time signature of one byte", file(ticksPerBeat, { { { 0, { 0xff, 0x58, 0x01, 0x03 } } }, notes() }), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::String error;
        const std::optional<render_timeline::Timeline> timeline = timelineOf(c.file, std::nullopt, error);
        ASSERT_EQ(timeline.has_value(), c.readable) << error;
        if (!timeline)
        {
            EXPECT_TRUE(error.isNotEmpty());
            continue;
        }
        EXPECT_EQ(noteOnSeconds(*timeline), (std::vector<double> { 0.5, 2.0, 3.0 }));
        const juce::AudioPlayHead::PositionInfo position = positionAt(*timeline, 24000);
        EXPECT_EQ(position.getBpm().orFallback(0.0), 120.0);
        EXPECT_EQ(signatureOf(position).numerator, 4);
        EXPECT_EQ(signatureOf(position).denominator, 4);
    }
}
} // namespace

// A MIDI file may last an hour up to its last event, whatever the tail after
// it; anything else is refused.
TEST(RenderTimeline, ARenderLastsTheEventsAndTheTail)
{
    const struct
    {
        double lastEvent, tail;
        std::optional<double> seconds;
    } cases[] = {
        { 3599.0, 2.0, 3601.0 },        // 59 min 59 s with the default tail
        { 3600.0, 60.0, 3660.0 },       // the longest: under 2^31 samples at 384 kHz
        { 3600.001, 0.0, std::nullopt }, // longer than an hour
        { -5.0, 2.0, 2.0 },             // events before the start count as at it
        { std::nan(""), 2.0, std::nullopt },
        { 10.0, 60.5, std::nullopt },
        { 10.0, -1.0, std::nullopt },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(render_timeline::renderSeconds(c.lastEvent, c.tail), c.seconds) << c.lastEvent << " + " << c.tail;
        if (c.seconds)
        {
            EXPECT_LT(std::ceil(*c.seconds * 384000.0), 2147483647.0);
        }
    }
}
