// quelbar_render: plays a standard MIDI file (or a short phrase of its own)
// through the Quelbar VST 3 plug-in, as a host does, and writes the sound to a
// 24-bit WAV file. It prints how much faster than real time the plug-in ran.
#include "RenderTimeline.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

namespace
{
const char* const usage = R"(Usage: quelbar_render [options] [file.mid]

Plays the MIDI file (without one: a short built-in phrase) through Quelbar.vst3
and writes the sound to a 24-bit stereo WAV file.

Options:
  --out FILE        the WAV file to write (default: quelbar-render.wav)
  --rate HZ         sample rate, 8000 to 384000 (default: 48000)
  --block N         samples per block, a whole number from 1 to 65536
                    (default: 512)
  --tempo BPM       the tempo to play at throughout, 1 to 999 (default: the
                    MIDI file's own tempo map, 120 until its first tempo event;
                    120 for the built-in phrase). A MIDI file's notes keep
                    their places in beats and its tempo events are left out; a
                    file timed in SMPTE frames keeps its timing in seconds. The
                    play head reports the tempo in force at the start of each
                    block
  --set ID=VALUE    sets a parameter before playing; may be repeated. VALUE as
                    the plug-in shows it: a decimal number within the
                    parameter's range, in its units, which may follow it
                    (--set AACutoff=2000, --set "AACutoff=2000 Hz"), or a
                    choice's item or item number, counted from 0
                    (--set "AAAmpLoop=Loop 1/4", --set AAPolo=7)
  --tail SECONDS    time rendered after the last MIDI event, 0 to 60 (default: 2)
  --plugin PATH     the Quelbar.vst3 bundle (default: the one built with this tool)

Numbers are written in decimals: 2000, -24, 0.5, 1.5e2 (not 0x800). A value
an option or a parameter does not take is refused, with what it takes.

A MIDI file may last up to an hour, up to its last event; the tail comes after.
The WAV file is written beside --out first and takes its place only when the
render succeeds: a failed run leaves a file already there as it was.
)";

struct Options
{
    juce::File midiFile;
    juce::File outputFile = juce::File::getCurrentWorkingDirectory().getChildFile("quelbar-render.wav");
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> tempo; // only when given
    double tailSeconds = 2.0;
    std::vector<std::pair<juce::String, juce::String>> settings; // ID and value text, in the order given
    juce::File bundle = juce::File(QUELBAR_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
};

bool fail(const juce::String& message)
{
    std::cerr << "quelbar_render: " << message << std::endl;
    return false;
}

// A decimal number, when the whole text is one and finite: a sign or not,
// digits with a fraction or not, an exponent or not ("-24", "0.5", "1.5e2";
// no blank, hexadecimal, "inf" or unit). These the plug-in reads as the same
// number; it would read "0x800" as 0.
std::optional<double> numberIn(const juce::String& text)
{
    const std::string s = text.toStdString();
    if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A value text as the plug-in shows it, without trailing zeros ("30.0000" is "30").
juce::String plainText(juce::String text)
{
    if (text.containsChar('.'))
        text = text.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
    return text;
}

// An option's number, when its text is one within [low, high] (and whole,
// when `whole`); otherwise nothing, with a message that says what it takes.
std::optional<double> optionValue(const juce::String& option, const juce::String& text, double low, double high,
                                  const char* unit, bool whole = false)
{
    const std::optional<double> number = numberIn(text);
    if (number && (!whole || *number == std::floor(*number)) && *number >= low && *number <= high)
        return number;
    fail("\"" + text + "\" is not a value of " + option + ": it takes a " + (whole ? "whole " : "") + "number from "
         + plainText(juce::String(low, 3)) + " to " + plainText(juce::String(high, 3)) + " " + unit);
    return std::nullopt;
}

bool parseArguments(const juce::StringArray& args, Options& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const juce::String& arg = args[i];
        if (arg == "--help" || arg == "-h")
        {
            std::cout << usage;
            std::exit(0);
        }

        if (!arg.startsWith("--"))
        {
            options.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile(arg);
            continue;
        }

        if (i + 1 >= args.size())
            return fail(arg + " needs a value");
        const juce::String value = args[++i];

        if (arg == "--out")
            options.outputFile = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else if (arg == "--plugin")
            options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else if (arg == "--rate" || arg == "--block" || arg == "--tempo" || arg == "--tail")
        {
            const std::optional<double> number =
                arg == "--rate"    ? optionValue(arg, value, 8000.0, 384000.0, "Hz")
                : arg == "--block" ? optionValue(arg, value, 1.0, 65536.0, "samples", true)
                : arg == "--tempo" ? optionValue(arg, value, 1.0, 999.0, "bpm")
                                   : optionValue(arg, value, 0.0, render_timeline::longestTailSeconds, "s");
            if (!number)
                return false;
            if (arg == "--rate")
                options.sampleRate = *number;
            else if (arg == "--block")
                options.blockSize = static_cast<int>(*number);
            else if (arg == "--tempo")
                options.tempo = *number;
            else
                options.tailSeconds = *number;
        }
        else if (arg == "--set" && value.containsChar('='))
        {
            options.settings.emplace_back(value.upToFirstOccurrenceOf("=", false, false).trim(),
                                          value.fromFirstOccurrenceOf("=", false, false).trim());
        }
        else
            return fail("unknown option or bad value: " + arg + " " + value);
    }
    return true;
}

// A short phrase in beats, for a check that the instrument plays: a falling
// and rising line over a held low note, then a bent last note.
render_timeline::Timeline builtInPhrase(double tempo)
{
    struct Note
    {
        int number;
        double start, length; // beats
        int velocity;
    };
    const Note notes[] = {
        { 57, 0.0, 0.9, 110 }, { 60, 1.0, 0.4, 90 }, { 64, 1.5, 0.4, 90 }, { 69, 2.0, 0.9, 100 },
        { 67, 3.0, 0.4, 80 },  { 64, 3.5, 0.4, 80 }, { 62, 4.0, 0.9, 100 }, { 64, 5.0, 0.9, 100 },
        { 57, 6.0, 2.0, 120 },
    };

    const double secondsPerBeat = 60.0 / tempo;
    juce::MidiMessageSequence sequence;
    for (const Note& note : notes)
    {
        sequence.addEvent(juce::MidiMessage::noteOn(1, note.number, static_cast<juce::uint8>(note.velocity)),
                          note.start * secondsPerBeat);
        sequence.addEvent(juce::MidiMessage::noteOff(1, note.number), (note.start + note.length) * secondsPerBeat);
    }
    for (int step = 0; step <= 8; ++step) // the last note bends up a semitone
        sequence.addEvent(juce::MidiMessage::pitchWheel(1, 8192 + step * 1023), (7.0 + step * 0.1) * secondsPerBeat);
    sequence.addEvent(juce::MidiMessage::pitchWheel(1, 8192), 8.0 * secondsPerBeat);
    sequence.sort();
    return { sequence, render_timeline::TempoMap(tempo) };
}

// The file's events and tempo map (or, with --tempo, that tempo); nothing,
// with a message, when the file cannot be read.
std::optional<render_timeline::Timeline> readMidiFile(const Options& options)
{
    juce::FileInputStream stream(options.midiFile);
    juce::MidiFile midi;
    juce::String error = "not a standard MIDI file";
    std::optional<render_timeline::Timeline> timeline;
    if (stream.openedOk() && midi.readFrom(stream))
        timeline = render_timeline::fromMidiFile(midi, options.tempo, error);
    if (!timeline)
        fail("cannot read the MIDI file " + options.midiFile.getFullPathName() + ": " + error);
    return timeline;
}

// The tempo as the run's first line shows it.
juce::String describeTempo(const Options& options, const render_timeline::TempoMap& tempo)
{
    juce::String text = juce::String(tempo.bpmAt(0.0), 3).trimCharactersAtEnd("0").trimCharactersAtEnd(".") + " bpm";
    if (tempo.numberOfTempos() > 1)
        text << " at the start, " << (tempo.numberOfTempos() - 1) << " tempo change"
             << (tempo.numberOfTempos() > 2 ? "s" : "");
    if (options.midiFile != juce::File())
        text << (options.tempo ? " (--tempo: the file's own tempo events left out)" : " (the file's tempo map)");
    return text;
}

// The host parameter of an ID: the VST 3 client numbers each parameter by a
// hash of its ID text.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance, const juce::String& id)
{
    const juce::String number(static_cast<juce::uint32>(id.hashCode()) & 0x7fffffffu);
    for (juce::AudioProcessorParameter* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (hosted->getParameterID() == number)
                return parameter;
    return nullptr;
}

// The normalised value of a continuous parameter's text: a number within
// the parameter's range, its unit label after it or not. -1 for anything
// else. The range is the one the plug-in shows at the two ends, give or take
// half of the last digit it shows there. The parameter is given the number
// read, written out in full, so that the value set is the one checked.
float continuousValueOf(juce::AudioProcessorParameter& parameter, juce::String text)
{
    const juce::String label = parameter.getLabel().trim();
    text = text.trim();
    if (label.isNotEmpty() && text.endsWithIgnoreCase(label))
        text = text.dropLastCharacters(label.length()).trimEnd();
    const std::optional<double> number = numberIn(text);
    if (!number)
        return -1.0f;

    double low = 0.0, high = 0.0, slack = 0.0;
    for (const float end : { 0.0f, 1.0f })
    {
        const juce::String shown = parameter.getText(end, 1024).trim();
        const double value = shown.getDoubleValue();
        const int decimals = shown.containsChar('.') ? shown.length() - 1 - shown.lastIndexOfChar('.') : 0;
        (end == 0.0f ? low : high) = value;
        slack = std::max(slack, 0.5 * std::pow(10.0, -decimals));
    }
    if (*number < std::min(low, high) - slack || *number > std::max(low, high) + slack)
        return -1.0f;
    char written[32] = {};
    const std::to_chars_result shortest = std::to_chars(written, written + sizeof(written) - 1, *number);
    if (shortest.ec != std::errc())
        return -1.0f;
    return juce::jlimit(0.0f, 1.0f, parameter.getValueForText(written));
}

// The range a continuous parameter takes, as a message says it.
juce::String rangeOf(juce::AudioProcessorParameter& parameter)
{
    const juce::String label = parameter.getLabel().trim();
    return "a number from " + plainText(parameter.getText(0.0f, 1024).trim()) + " to "
           + plainText(parameter.getText(1.0f, 1024).trim()) + (label.isNotEmpty() ? " " + label : juce::String());
}

// The items a choice takes, each with its number: 0 "mono", 1 "2 voices", ...
juce::String itemsOf(juce::AudioProcessorParameter& parameter)
{
    const int items = parameter.getNumSteps();
    juce::StringArray listed;
    for (int item = 0; item < items; ++item)
    {
        const float value = static_cast<float>(item) / static_cast<float>(items - 1);
        listed.add(juce::String(item) + " \"" + parameter.getText(value, 1024) + "\"");
    }
    return listed.joinIntoString(", ");
}

// The normalised value of a text as the parameter shows it; -1 when it is no
// value of the parameter.
float normalisedValueOf(juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    if (!parameter.isDiscrete())
        return continuousValueOf(parameter, text);

    const int items = parameter.getNumSteps();
    for (int item = 0; item < items; ++item)
    {
        const float value = static_cast<float>(item) / static_cast<float>(items - 1);
        if (parameter.getText(value, 1024) == text)
            return value;
    }
    if (text.containsOnly("0123456789") && text.isNotEmpty() && text.getIntValue() < items)
        return static_cast<float>(text.getIntValue()) / static_cast<float>(items - 1);
    return -1.0f;
}

bool applySettings(juce::AudioPluginInstance& instance, const Options& options)
{
    for (const auto& [id, text] : options.settings)
    {
        juce::AudioProcessorParameter* parameter = findParameter(instance, id);
        if (parameter == nullptr)
            return fail("the plug-in has no parameter " + id);

        const float value = normalisedValueOf(*parameter, text);
        if (!(value >= 0.0f && value <= 1.0f))
            return fail("\"" + text + "\" is not a value of " + id
                        + ": it takes " + (parameter->isDiscrete() ? itemsOf(*parameter) : rangeOf(*parameter)));

        parameter->setValueNotifyingHost(value);
        std::cout << "  " << id << " = " << parameter->getText(value, 1024) << parameter->getLabel() << "\n";
    }
    return true;
}

bool render(const Options& options)
{
    const std::optional<render_timeline::Timeline> timeline =
        options.midiFile == juce::File() ? builtInPhrase(options.tempo.value_or(120.0)) : readMidiFile(options);
    if (!timeline)
        return false;
    const juce::MidiMessageSequence& sequence = timeline->events;

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, options.bundle.getFullPathName());
    if (types.isEmpty())
        return fail("no plug-in found in " + options.bundle.getFullPathName());

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance =
        format.createInstanceFromDescription(*types.getFirst(), options.sampleRate, options.blockSize, error);
    if (instance == nullptr)
        return fail("cannot create the plug-in: " + error);

    std::cout << "Playing " << (options.midiFile == juce::File() ? "the built-in phrase" : options.midiFile.getFullPathName())
              << " through " << instance->getName() << " at " << options.sampleRate << " Hz, blocks of "
              << options.blockSize << ", " << describeTempo(options, timeline->tempo) << "\n";

    instance->enableAllBuses();
    render_timeline::TimelinePlayHead playHead(timeline->tempo, options.sampleRate);
    instance->setPlayHead(&playHead);
    instance->prepareToPlay(options.sampleRate, options.blockSize);
    if (!applySettings(*instance, options))
        return false;

    // The length in samples, bounded before it becomes an int: a MIDI file's
    // times are outside input.
    const double lastEvent = sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0;
    const std::optional<double> lengthSeconds = render_timeline::renderSeconds(lastEvent, options.tailSeconds);
    if (!lengthSeconds)
        return fail("the MIDI file lasts longer than an hour, up to its last event");
    const int total = static_cast<int>(std::ceil(*lengthSeconds * options.sampleRate));
    const int channels = std::max(2, std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()));

    // Written block by block into a file of its own beside --out, which takes
    // the place of --out only when the render has succeeded: a failed render
    // leaves what was there as it was (the temporary file goes with `part`).
    const juce::File output = options.outputFile;
    if (output.isDirectory())
        return fail("cannot write " + output.getFullPathName() + ": it is a folder");
    const juce::TemporaryFile part(output);
    auto stream = part.getFile().createOutputStream();
    if (stream == nullptr)
        return fail("cannot write " + output.getFullPathName());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), options.sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return fail("cannot write a WAV file at this sample rate");
    stream.release(); // the writer owns it now
    const auto failAndStop = [&](const juce::String& message) {
        writer.reset();
        return fail(message);
    };

    juce::AudioBuffer<float> block(channels, options.blockSize);
    juce::MidiBuffer midi;
    int nextEvent = 0;
    float peak = 0.0f;
    std::chrono::steady_clock::duration busy {};

    for (int start = 0; start < total; start += options.blockSize)
    {
        const int length = std::min(options.blockSize, total - start);
        block.setSize(channels, length, false, false, true);
        block.clear();

        midi.clear();
        for (; nextEvent < sequence.getNumEvents(); ++nextEvent)
        {
            const juce::MidiMessage& message = sequence.getEventPointer(nextEvent)->message;
            const auto at = static_cast<juce::int64>(message.getTimeStamp() * options.sampleRate);
            if (at >= start + length)
                break;
            midi.addEvent(message, static_cast<int>(std::max<juce::int64>(0, at - start)));
        }

        playHead.samples = start;
        const auto began = std::chrono::steady_clock::now();
        instance->processBlock(block, midi);
        busy += std::chrono::steady_clock::now() - began;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
            {
                const float sample = block.getSample(channel, i);
                if (!std::isfinite(sample))
                    return failAndStop("the plug-in produced a sample that is not a finite number");
                peak = std::max(peak, std::abs(sample));
            }
        if (!writer->writeFromFloatArrays(block.getArrayOfReadPointers(), 2, length))
            return failAndStop("cannot write " + output.getFullPathName());
    }
    instance->releaseResources();
    const bool flushed = writer->flush();
    writer.reset();

    if (peak == 0.0f)
        return fail("the rendered audio is silent");
    if (!flushed || !part.overwriteTargetFileWithTemporary())
        return fail("cannot write " + output.getFullPathName());

    const double seconds = total / options.sampleRate;
    const double busySeconds = std::chrono::duration<double>(busy).count();
    std::cout << "Wrote " << juce::String(seconds, 2) << " s of audio (24-bit WAV, peak "
              << juce::String(juce::Decibels::gainToDecibels(peak, -120.0f), 1) << " dBFS) to "
              << output.getFullPathName() << "\n"
              << "Real-time factor: " << juce::String(seconds / std::max(busySeconds, 1.0e-9), 1) << " (rendered "
              << juce::String(seconds, 2) << " s of audio in " << juce::String(busySeconds, 3) << " s)\n";
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceRunning;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    Options options;
    if (!parseArguments(args, options))
    {
        std::cerr << usage;
        return 1;
    }
    return render(options) ? 0 : 1;
}
