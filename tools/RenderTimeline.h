// What quelbar_render plays, and the transport it reports while it plays: the
// MIDI events on one time line in seconds, and the tempo map (tempo and time
// signature over time) that its play head follows block by block.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace render_timeline
{
// Tempo and time signature from the start of the render on. A beat is a
// quarter note.
class TempoMap
{
public:
    // One tempo throughout, in 4/4.
    explicit TempoMap(double bpm = 120.0);

    // From `beat` on (at or after the last change), a beat lasts `secondsPerBeat`.
    void changeTempoAtBeat(double beat, double secondsPerBeat);
    // From `seconds` on (at or after the last change), a beat lasts `secondsPerBeat`.
    void changeTempoAtSeconds(double seconds, double secondsPerBeat);
    // From `beat` on (at or after the last change), bars of numerator /
    // denominator, the first beginning there. Made after every tempo change.
    void changeTimeSignature(double beat, int numerator, int denominator);

    // The tempo in force at `seconds`, as a sequencer shows it: rounded to a
    // thousandth of a beat per minute, so that a MIDI file's 90 bpm (666667
    // microseconds per beat) reads 90, not 89.99995.
    double bpmAt(double seconds) const;
    // The beats from the start to `seconds`.
    double beatAt(double seconds) const;
    // The seconds from the start to `beat`.
    double secondsAtBeat(double beat) const;
    juce::AudioPlayHead::TimeSignature timeSignatureAt(double seconds) const;
    // The beat at which the bar that holds `seconds` began.
    double barStartAt(double seconds) const;

    // The tempos in the map, the first one included.
    int numberOfTempos() const { return static_cast<int>(tempos.size()); }

private:
    struct Tempo
    {
        double seconds, beat, secondsPerBeat;
    };
    struct Signature
    {
        double seconds, beat;
        int numerator, denominator;
    };

    const Tempo& tempoAtSeconds(double seconds) const;
    const Signature& signatureAtSeconds(double seconds) const;
    void add(const Tempo& tempo);

    std::vector<Tempo> tempos;         // by time; the first at 0
    std::vector<Signature> signatures; // by time; the first at 0
};

struct Timeline
{
    juce::MidiMessageSequence events; // time stamps in seconds; no meta or system exclusive events
    TempoMap tempo;
};

// Every track of a standard MIDI file on one time line, with the file's tempo
// map (120 bpm and 4/4 until its first tempo and time signature events). Given
// `tempo`, the file plays at that tempo throughout: its events keep their
// places in beats and its own tempo events are left out. A file timed in SMPTE
// frames keeps its timing in seconds either way. Nothing, with `error` set,
// when the file has no usable time division. Tempo and time signature events
// with data that make no sense are left out.
std::optional<Timeline> fromMidiFile(const juce::MidiFile& file, std::optional<double> tempo, juce::String& error);

// The seconds a render of MIDI events lasts: up to the last event, then the
// tail. Nothing when the events themselves last longer than
// longestMidiSeconds (an hour); the tail (at most longestTailSeconds) is not
// counted against that, so that every render stays below 2^31 samples at
// 384 kHz.
constexpr double longestMidiSeconds = 3600.0;
constexpr double longestTailSeconds = 60.0;
std::optional<double> renderSeconds(double lastEventSeconds, double tailSeconds);

// The play head of a transport that plays a tempo map from its start: the
// position is the start of the block being rendered.
class TimelinePlayHead : public juce::AudioPlayHead
{
public:
    TimelinePlayHead(const TempoMap& map, double sampleRate) : tempo(map), rate(sampleRate) {}

    juce::Optional<PositionInfo> getPosition() const override;

    juce::int64 samples = 0;

private:
    const TempoMap& tempo;
    const double rate;
};
} // namespace render_timeline
