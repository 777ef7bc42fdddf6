// The render tool run as a user runs it, on small MIDI files written into a
// temporary folder: the notes come when the file's tempo map says, and the
// plug-in's tempo-synced times follow the same tempo (the amp envelope in
// "Sync", whose attack lasts a fraction of the bar).
#include "MidiBytes.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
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
} // namespace
