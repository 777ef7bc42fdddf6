/*
 * Turns a standard MIDI file into one list of events timed in seconds plus a tempo map, and
 * reports positions from that map through a play head. TempoMap keeps two time-sorted lists, of
 * tempo changes and of signature changes, each anchored both in seconds and in beats. A lookup on
 * either axis is a binary search for the change in force, then a linear step from it. fromMidiFile
 * places tempo events first, then time signatures, which need the finished tempos, then the
 * playable events. TimelinePlayHead reads the map at its public sample counter, which its user
 * sets per block.
 */
#include "RenderTimeline.h"

#include <algorithm>
#include <cmath>

namespace render_timeline
{
// 60 / bpm gives seconds per beat: 120 bpm is 0.5 s.
TempoMap::TempoMap(double bpm)
    : tempos { Tempo { 0.0, 0.0, 60.0 / bpm } }, signatures { Signature { 0.0, 0.0, 4, 4 } }
{
}

void TempoMap::add(const Tempo& tempo)
{
    // Callers clamp to the last change, so equality is the only earlier case; replacing then keeps
    // times strictly increasing for the searches below.
    if (tempo.seconds <= tempos.back().seconds) // a second change at the same moment replaces the first
        tempos.back().secondsPerBeat = tempo.secondsPerBeat;
    else
        tempos.push_back(tempo);
}

void TempoMap::changeTempoAtBeat(double beat, double secondsPerBeat)
{
    const Tempo& last = tempos.back();
    // A beat before the last change is moved onto it, so the list stays in order.
    beat = std::max(beat, last.beat);
    // The seconds come from the last tempo: last at 2 s and beat 4 with 0.5 s per beat, a change
    // at beat 8 lands at 2 + 4 * 0.5 = 4 s.
    add({ last.seconds + (beat - last.beat) * last.secondsPerBeat, beat, secondsPerBeat });
}

void TempoMap::changeTempoAtSeconds(double seconds, double secondsPerBeat)
{
    const Tempo& last = tempos.back();
    seconds = std::max(seconds, last.seconds);
    // The inverse step: last at 2 s and beat 4 with 0.5 s per beat, a change at 4 s lands at beat
    // 4 + 2 / 0.5 = 8.
    add({ seconds, last.beat + (seconds - last.seconds) / last.secondsPerBeat, secondsPerBeat });
}

void TempoMap::changeTimeSignature(double beat, int numerator, int denominator)
{
    beat = std::max(beat, signatures.back().beat);
    // The seconds come from the tempos present now, so a tempo added later before this beat would
    // leave them stale.
    const Signature signature { secondsAtBeat(beat), beat, numerator, denominator };
    if (beat == signatures.back().beat) // a second change at the same moment replaces the first
        signatures.back() = signature;
    else
        signatures.push_back(signature);
}

const TempoMap::Tempo& TempoMap::tempoAtSeconds(double seconds) const
{
    // upper_bound finds the first change strictly after `seconds`; the one before it is in force.
    // A time before 0 falls back to the first change.
    const auto after = std::upper_bound(tempos.begin(), tempos.end(), seconds,
                                        [](double time, const Tempo& tempo) { return time < tempo.seconds; });
    return after == tempos.begin() ? tempos.front() : *std::prev(after);
}

double TempoMap::bpmAt(double seconds) const
{
    return std::round(60.0 / tempoAtSeconds(seconds).secondsPerBeat * 1000.0) / 1000.0;
}

double TempoMap::beatAt(double seconds) const
{
    const Tempo& tempo = tempoAtSeconds(seconds);
    return tempo.beat + (seconds - tempo.seconds) / tempo.secondsPerBeat;
}

double TempoMap::secondsAtBeat(double beat) const
{
    // The same search on beats is sound because beats grow with seconds while every seconds per
    // beat is positive.
    const auto after = std::upper_bound(tempos.begin(), tempos.end(), beat,
                                        [](double at, const Tempo& tempo) { return at < tempo.beat; });
    const Tempo& tempo = after == tempos.begin() ? tempos.front() : *std::prev(after);
    return tempo.seconds + (beat - tempo.beat) * tempo.secondsPerBeat;
}

const TempoMap::Signature& TempoMap::signatureAtSeconds(double seconds) const
{
    const auto after = std::upper_bound(signatures.begin(), signatures.end(), seconds,
                                        [](double time, const Signature& signature) { return time < signature.seconds; });
    return after == signatures.begin() ? signatures.front() : *std::prev(after);
}

juce::AudioPlayHead::TimeSignature TempoMap::timeSignatureAt(double seconds) const
{
    const Signature& signature = signatureAtSeconds(seconds);
    return { signature.numerator, signature.denominator };
}

double TempoMap::barStartAt(double seconds) const
{
    const Signature& signature = signatureAtSeconds(seconds);
    // Counted in quarter beats: 6/8 gives 4 * 6 / 8 = 3.
    const double beatsPerBar = 4.0 * signature.numerator / signature.denominator;
    // A bar that begins at this very sample counts as begun, whatever the last bit of the sum.
    const double bars = std::floor((beatAt(seconds) - signature.beat) / beatsPerBar + 1.0e-9);
    // With 4/4 from beat 0, beat 9.5 gives floor(2.375) = 2 bars, so the bar began at beat 8.
    return signature.beat + std::max(0.0, bars) * beatsPerBar;
}

namespace
{
// The seconds per beat of a tempo event; nothing for any other event, or for a
// tempo event too short to hold a tempo or with a tempo of 0.
std::optional<double> secondsPerBeatOf(const juce::MidiMessage& message)
{
    if (!message.isMetaEvent() || !message.isTempoMetaEvent() || message.getMetaEventLength() < 3)
        return std::nullopt;
    const juce::uint8* data = message.getMetaEventData();
    // The tempo is 24 bits big-endian, in microseconds per quarter note: 500000 gives 0.5 s, 120
    // bpm.
    const int microseconds = (data[0] << 16) | (data[1] << 8) | data[2];
    if (microseconds == 0)
        return std::nullopt;
    return microseconds / 1.0e6;
}

// A time signature event's numerator and denominator; nothing for any other
// event, or for one with no beats in its bar or a denominator beyond 1/64.
std::optional<juce::AudioPlayHead::TimeSignature> timeSignatureOf(const juce::MidiMessage& message)
{
    if (!message.isMetaEvent() || !message.isTimeSignatureMetaEvent() || message.getMetaEventLength() < 2)
        return std::nullopt;
    const juce::uint8* data = message.getMetaEventData();
    if (data[0] == 0 || data[1] > 6)
        return std::nullopt;
    // The denominator is stored as a power of two: 3 gives 8.
    return juce::AudioPlayHead::TimeSignature { data[0], 1 << data[1] };
}

// The events of one kind across all tracks, by time; at the same time, in
// track order, so that of two tempo events at one moment the later track's holds.
template <typename Value>
std::vector<std::pair<double, Value>> eventsOf(const juce::MidiFile& file,
                                               std::optional<Value> (*valueOf)(const juce::MidiMessage&))
{
    std::vector<std::pair<double, Value>> found;
    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const juce::MidiMessageSequence::MidiEventHolder* event : *file.getTrack(track))
            if (const std::optional<Value> value = valueOf(event->message))
                found.emplace_back(event->message.getTimeStamp(), *value);
    // stable_sort keeps track order among equal times, and add replaces on a tie, so the later
    // track's tempo holds.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}
} // namespace

std::optional<Timeline> fromMidiFile(const juce::MidiFile& file, std::optional<double> tempo, juce::String& error)
{
    const int format = file.getTimeFormat();
    const bool smpte = format < 0;
    double ticksPerUnit = format; // ticks per beat, or per second in SMPTE time
    if (smpte)
    {
        // SMPTE division: the high byte is minus the frames per second, the low byte the ticks per
        // frame; 25 fps with 40 gives 1000 ticks per second.
        const int frames = -(format >> 8);
        const int subframes = format & 0xff;
        ticksPerUnit = (frames == 29 ? 30000.0 / 1001.0 : frames) * subframes; // 29: 30 frames drop-frame
    }
    if (!(ticksPerUnit > 0.0))
    {
        error = "the file has no time division";
        return std::nullopt;
    }

    Timeline timeline { {}, TempoMap(tempo.value_or(120.0)) };
    TempoMap& map = timeline.tempo;
    // With a fixed tempo the map keeps the constructor's single tempo.
    if (!tempo)
        for (const auto& [tick, secondsPerBeat] : eventsOf(file, secondsPerBeatOf))
        {
            // In SMPTE time ticks become seconds, so the tempo is placed by time; otherwise ticks
            // become beats.
            if (smpte)
                map.changeTempoAtSeconds(tick / ticksPerUnit, secondsPerBeat);
            else
                map.changeTempoAtBeat(tick / ticksPerUnit, secondsPerBeat);
        }
    for (const auto& [tick, signature] : eventsOf(file, timeSignatureOf))
        map.changeTimeSignature(smpte ? map.beatAt(tick / ticksPerUnit) : tick / ticksPerUnit, signature.numerator,
                                signature.denominator);

    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const juce::MidiMessageSequence::MidiEventHolder* event : *file.getTrack(track))
        {
            juce::MidiMessage message = event->message;
            if (message.isMetaEvent() || message.isSysEx())
                continue;
            const double ticks = message.getTimeStamp();
            // Beat-timed events go through the tempo map so they follow every tempo change.
            message.setTimeStamp(smpte ? ticks / ticksPerUnit : map.secondsAtBeat(ticks / ticksPerUnit));
            timeline.events.addEvent(message);
        }
    // Tracks were appended one after another; sorting merges them into time order.
    timeline.events.sort();
    return timeline;
}

std::optional<double> renderSeconds(double lastEventSeconds, double tailSeconds)
{
    // The negated comparisons also reject NaN. A last event at 10 s with a 2 s tail gives 12 s; a
    // negative last event counts as 0.
    if (!(lastEventSeconds <= longestMidiSeconds) || !(tailSeconds >= 0.0 && tailSeconds <= longestTailSeconds))
        return std::nullopt;
    return std::max(0.0, lastEventSeconds) + tailSeconds;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TimelinePlayHead::getPosition() const
{
    PositionInfo info;
    // At 44100 Hz, sample 44100 is 1 s.
    const double seconds = static_cast<double>(samples) / rate;
    info.setBpm(tempo.bpmAt(seconds));
    info.setTimeSignature(tempo.timeSignatureAt(seconds));
    info.setTimeInSamples(samples);
    info.setTimeInSeconds(seconds);
    info.setPpqPosition(tempo.beatAt(seconds));
    info.setPpqPositionOfLastBarStart(tempo.barStartAt(seconds));
    info.setIsPlaying(true);
    return info;
}
} // namespace render_timeline
