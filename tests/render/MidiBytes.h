// Standard MIDI files byte by byte, for the render tool's tests: any time
// division, any number of tracks, and meta events as short or as odd as a
// file may hold them.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace midi_bytes
{
struct Event
{
    int ticks; // after the track's event before
    std::vector<std::uint8_t> bytes;
};
using Track = std::vector<Event>;

inline Event tempo(int ticks, int microsecondsPerBeat)
{
    return { ticks,
             { 0xff, 0x51, 0x03, static_cast<std::uint8_t>(microsecondsPerBeat >> 16),
               static_cast<std::uint8_t>(microsecondsPerBeat >> 8), static_cast<std::uint8_t>(microsecondsPerBeat) } };
}

inline Event timeSignature(int ticks, int numerator, int denominatorPower)
{
    return { ticks,
             { 0xff, 0x58, 0x04, static_cast<std::uint8_t>(numerator), static_cast<std::uint8_t>(denominatorPower), 24, 8 } };
}

inline Event noteOn(int ticks, int note)
{
    return { ticks, { 0x90, static_cast<std::uint8_t>(note), 100 } };
}

inline Event noteOff(int ticks, int note)
{
    return { ticks, { 0x80, static_cast<std::uint8_t>(note), 0 } };
}

// The file: format 1, `division` as the header holds it (ticks per beat, or
// SMPTE frames and subframes), each track closed by its end-of-track event.
inline juce::MemoryBlock file(std::uint16_t division, const std::vector<Track>& tracks)
{
    juce::MemoryOutputStream out;
    out.write("MThd", 4);
    out.writeIntBigEndian(6);
    out.writeShortBigEndian(1);
    out.writeShortBigEndian(static_cast<short>(tracks.size()));
    out.writeShortBigEndian(static_cast<short>(division));
    for (const Track& track : tracks)
    {
        juce::MemoryOutputStream chunk;
        Track closed = track;
        closed.push_back({ 0, { 0xff, 0x2f, 0x00 } });
        for (const Event& event : closed)
        {
            std::uint8_t length[4];
            int count = 0;
            for (unsigned value = static_cast<unsigned>(event.ticks);; value >>= 7)
            {
                length[count++] = static_cast<std::uint8_t>(value & 0x7f);
                if (value < 0x80)
                    break;
            }
            while (count > 0) // the most significant group first, each but the last with its top bit set
            {
                --count;
                chunk.writeByte(static_cast<char>(length[count] | (count > 0 ? 0x80 : 0)));
            }
            chunk.write(event.bytes.data(), event.bytes.size());
        }
        out.write("MTrk", 4);
        out.writeIntBigEndian(static_cast<int>(chunk.getDataSize()));
        out << chunk.getMemoryBlock();
    }
    return out.getMemoryBlock();
}
} // namespace midi_bytes
