// The render tool run as a user runs it, on small MIDI files written into a
// temporary folder: the notes come when the file's tempo map says, and the
// plug-in's tempo-synced times follow the same tempo (the amp envelope in
// "Sync", whose attack lasts a fraction of the bar).
#include "MidiBytes.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace
{
using namespace midi_bytes;

constexpr int rate = 44100;

class RenderTool : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("quelbar-render-test", "");
        ASSERT_TRUE(folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // The left channel of what the tool renders from `midi`; empty when it fails.
    std::vector<float> render(const juce::String& name, const juce::MemoryBlock& midi, const juce::StringArray& options)
    {
        const juce::File midiFile = folder.getChildFile(name + ".mid");
        const juce::File wavFile = folder.getChildFile(name + ".wav");
        if (!midiFile.replaceWithData(midi.getData(), midi.getSize()))
            return {};

        juce::StringArray command { QUELBAR_RENDER_TOOL, "--rate", juce::String(rate), "--block", "64", "--tail", "0.2",
                                    "--set", "AAAmpLoop=Sync", "--set", "AAAmpAttack=200", "--out", wavFile.getFullPathName() };
        command.addArray(options);
        command.add(midiFile.getFullPathName());

        juce::ChildProcess tool;
        if (!tool.start(command))
            return {};
        const juce::String printed = tool.readAllProcessOutput();
        if (!tool.waitForProcessToFinish(120000) || tool.getExitCode() != 0)
        {
            ADD_FAILURE() << name << ": " << printed;
            return {};
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(new juce::FileInputStream(wavFile), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> sound(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
        reader->read(&sound, 0, sound.getNumSamples(), 0, true, true);
        return { sound.getReadPointer(0), sound.getReadPointer(0) + sound.getNumSamples() };
    }

    // The tool run with these arguments: its exit code and all it printed.
    static std::pair<int, juce::String> run(const juce::StringArray& arguments)
    {
        juce::StringArray command { QUELBAR_RENDER_TOOL };
        command.addArray(arguments);
        juce::ChildProcess tool;
        if (!tool.start(command))
            return { -1, "not started" };
        const juce::String printed = tool.readAllProcessOutput();
        if (!tool.waitForProcessToFinish(120000))
            return { -1, printed };
        return { static_cast<int>(tool.getExitCode()), printed };
    }

    juce::File folder;
};

// The first sample that sounds, in seconds.
double onset(const std::vector<float>& sound)
{
    const auto first = std::find_if(sound.begin(), sound.end(), [](float s) { return std::abs(s) > 1.0e-4f; });
    return static_cast<double>(first - sound.begin()) / rate;
}

// Seconds from `from` to the middle of the loudest stretch of five periods of 440 Hz.
double timeToPeak(const std::vector<float>& sound, double from)
{
    const size_t window = 501;
    const auto start = static_cast<size_t>(from * rate);
    double loudest = 0.0;
    size_t at = start;
    for (size_t i = start; i + window <= sound.size(); i += 16)
    {
        double sum = 0.0;
        for (size_t j = i; j < i + window; ++j)
            sum += static_cast<double>(sound[j]) * sound[j];
        if (sum > loudest)
        {
            loudest = sum;
            at = i + window / 2;
        }
    }
    return static_cast<double>(at - start) / rate;
}

TEST_F(RenderTool, PlaysAMidiFileAtItsTempoMap)
{
    // A4 from beat 1 to beat 3 (ticks of 480 per beat); in the last file from beat 2 to 4.
    const Track note = { noteOn(480, 69), noteOff(960, 69) };
    const Track laterNote = { noteOn(960, 69), noteOff(960, 69) };

    const struct
    {
        const char* name;
        juce::MemoryBlock midi;
        juce::StringArray options;
        double noteAt; // seconds
        double bpm;    // at the note
    } cases[] = {
        { "no-tempo", file(480, { note }), {}, 0.5, 120.0 },
        { "at-90", file(480, { { tempo(0, 666667) }, note }), {}, 0.666667, 90.0 },
        { "at-90-played-at-60", file(480, { { tempo(0, 666667) }, note }), { "--tempo", "60" }, 1.0, 60.0 },
        { "90-then-140", file(480, { { tempo(0, 666667), tempo(480, 428571) }, laterNote }), {}, 0.666667 + 0.428571, 140.0 },
    };

    std::optional<double> attackAt120;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> sound = render(c.name, c.midi, c.options);
        ASSERT_FALSE(sound.empty());
        EXPECT_NEAR(onset(sound), c.noteAt, 0.005);

        const double attack = timeToPeak(sound, c.noteAt);
        if (!attackAt120)
        {
            ASSERT_GT(attack, 0.05); // the synced attack at 120 bpm: about 130 ms
            attackAt120 = attack;
        }
        EXPECT_NEAR(attack / *attackAt120, 120.0 / c.bpm, 0.04) << attack << " s to the peak";
    }
}

// What the tool cannot play is refused with a reason, and a run that fails,
// before it renders or after, leaves the file at --out as it was and no
// file of its own beside it: an option's value that is no number of its
// range, a --set text that is no value of its parameter (the range said for
// a number, the numbered items for a choice), a render that comes out
// silent, a MIDI file longer than an hour up to its last event. A run that
// succeeds replaces the file and sets the values it read.
TEST_F(RenderTool, RefusesBadInputAndKeepsTheFileAtOut)
{
    const juce::File out = folder.getChildFile("kept.wav");
    const juce::File silent = folder.getChildFile("silent.mid");
    const juce::File overAnHour = folder.getChildFile("over-an-hour.mid");
    const juce::MemoryBlock silentMidi = file(480, { { tempo(0, 500000) } });
    // 480 ticks a beat at 120 bpm: 960 a second; the note ends 0.5 s past the hour.
    const juce::MemoryBlock longMidi = file(480, { { noteOn(0, 69), noteOff(3600 * 960 + 480, 69) } });
    ASSERT_TRUE(silent.replaceWithData(silentMidi.getData(), silentMidi.getSize()));
    ASSERT_TRUE(overAnHour.replaceWithData(longMidi.getData(), longMidi.getSize()));

    const juce::String cutoffRange = ": it takes a number from 30 to 22000 Hz";
    const struct
    {
        const char* label;
        juce::StringArray arguments;
        juce::String message;
    } cases[] = {
        { "a word for a number", { "--set", "AACutoff=abc" }, "\"abc\" is not a value of AACutoff" + cutoffRange },
        { "no value", { "--set", "AACutoff=" }, "\"\" is not a value of AACutoff" + cutoffRange },
        { "a number past the range", { "--set", "AACutoff=22001" }, "\"22001\" is not a value of AACutoff" + cutoffRange },
        { "a number and more", { "--set", "AAOscApitch=3 semitones" },
          "\"3 semitones\" is not a value of AAOscApitch: it takes a number from -24 to 24 st" },
        { "a hexadecimal number", { "--set", "AACutoff=0x800" }, "\"0x800\" is not a value of AACutoff" + cutoffRange },
        { "no item of the choice", { "--set", "AAAmpLoop=Loop 7" },
          "\"Loop 7\" is not a value of AAAmpLoop: it takes 0 \"Free\", 1 \"Sync\", 2 \"Loop 1\", 3 \"Loop 5/6\", "
          "4 \"Loop 3/4\", 5 \"Loop 2/3\", 6 \"Loop 1/2\", 7 \"Loop 1/3\", 8 \"Loop 1/4\", 9 \"Loop 1/6\", "
          "10 \"Loop 1/8\", 11 \"Loop 1/12\", 12 \"Loop 1/16\"" },
        { "a word for the tail", { "--tail", "abc" }, "\"abc\" is not a value of --tail: it takes a number from 0 to 60 s" },
        { "a rate with its unit", { "--rate", "8000Hz" },
          "\"8000Hz\" is not a value of --rate: it takes a number from 8000 to 384000 Hz" },
        { "a fraction of a block", { "--block", "64.5" },
          "\"64.5\" is not a value of --block: it takes a whole number from 1 to 65536 samples" },
        { "a tempo with its unit", { "--tempo", "120 bpm" },
          "\"120 bpm\" is not a value of --tempo: it takes a number from 1 to 999 bpm" },
        { "a silent render", { silent.getFullPathName() }, "the rendered audio is silent" },
        { "a MIDI file over an hour", { overAnHour.getFullPathName() },
          "the MIDI file lasts longer than an hour, up to its last event" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(out.replaceWithText("an earlier render"));
        const juce::Array<juce::File> before = folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*");
        juce::StringArray arguments { "--rate", "8000", "--tail", "0", "--out", out.getFullPathName() };
        arguments.addArray(c.arguments);
        const auto [exitCode, printed] = run(arguments);
        EXPECT_EQ(exitCode, 1) << printed;
        EXPECT_TRUE(printed.contains("quelbar_render: " + c.message)) << printed;
        EXPECT_EQ(out.loadFileAsString(), "an earlier render");
        EXPECT_EQ(folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"), before);
    }

    const auto [exitCode, printed] =
        run({ "--rate", "8000", "--tail", "0", "--set", "AACutoff=2000 Hz", "--set", "AAOscApitch=-24",
              "--set", "AAOscAamount=5e1", "--out", out.getFullPathName() });
    EXPECT_EQ(exitCode, 0) << printed;
    EXPECT_TRUE(printed.contains("AACutoff = 2000 Hz")) << printed;
    EXPECT_TRUE(printed.contains("AAOscAamount = 50 %")) << printed;
    char start[4] = {};
    EXPECT_EQ(out.createInputStream()->read(start, 4), 4);
    EXPECT_EQ(std::memcmp(start, "RIFF", 4), 0);
    EXPECT_EQ(folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*").size(), 3);
}
} // namespace
