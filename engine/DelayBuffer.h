// The engine's delay lines (two per detune shifter, 96 in all) and the
// runtime's one allocation routine.
#pragma once

#include <cstddef>
#include <cstdint>

// Where the engine gets its heap memory. Both calls follow malloc/free: a
// failed allocation returns null, nothing throws. Tests inject failures here.
struct EngineAllocator
{
    void* (*allocate)(void* context, std::size_t bytes);
    void (*deallocate)(void* context, void* memory);
    void* context;
    // True when allocate hands out memory that already reads as zeros, so
    // that nothing needs clearing (and large blocks are not touched at all).
    bool givesZeroedMemory = false;

    // The system's: large blocks are mapped from the operating system and
    // become resident only where they are written.
    static const EngineAllocator& system();
};

// A heap block of interleaved frames that owns its sample memory.
struct DataBlock
{
    int32_t frames;
    int32_t channels;
    double* samples;
    double cursor;
};

// Gives the block memory for n frames of one channel, zeroed, keeping the old
// content where it fits. Requests above 2^25 frames are cut to 2^25. When an
// allocation fails it retries with 512 frames, then with 4; when that fails
// too the block is left as it was. Returns false when any attempt failed,
// which leaves the block shorter than asked for.
bool resizeDataBuffer(const EngineAllocator& allocator, DataBlock& block, int32_t n);

// A delay line. Its position runs through `length` (131072) positions, one
// per engine frame, as over a ring of 131072 samples; its ring holds the
// last wrapMask + 1 of them (a power of two that divides `length`): the
// sample of position p is samples[p AND wrapMask]. A read forms its
// position exactly as over the longest ring, so any ring gives the same
// sample for every delay up to its own size.
struct DelayBuffer
{
    double* samples;
    int32_t length;   // positions: always longestRing
    int32_t wrapMask; // the ring's size - 1
    int32_t maxDelay;
    int32_t readIndex;
    int32_t writeIndex;
    DataBlock* dataBlock; // null for a line that reads and writes another line's ring
    // One bit per page of the ring (pageSamples each) that may hold
    // anything but zeros: set by writes, cleared where a reset or a silence
    // clears.
    uint64_t writtenPages[4];
    // 1 once an infinity or NaN was written (until the next reset).
    int32_t holdsNonFinite;

    // Rings are a power of two long, from shortestRing to longestRing: long
    // enough for the longest delay a tap can ask for at the engine's rate
    // (see SynthEngine::fitLines). longestDelay bounds every read.
    static constexpr int32_t shortestRing = 1024;
    static constexpr int32_t longestRing = 131072;
    static constexpr int32_t longestDelay = 88200;
    static constexpr int32_t pageSamples = 512;
    static_assert(longestRing / pageSamples == 4 * 64, "one bit per page");
    static_assert(shortestRing % pageSamples == 0, "whole pages");
    static_assert(longestDelay < longestRing, "the longest delay stays inside the longest ring");

    static int32_t ringSize(const DelayBuffer& buffer) { return buffer.wrapMask + 1; }

    // The ring size for reads reaching `reach` samples back: the shortest
    // power of two above it (at most longestRing; reaches beyond
    // longestDelay are clamped by every read).
    static int32_t ringFor(double reach);

    // A new ring of `length` samples, zeroed and written (so that its pages
    // are in memory before the audio thread uses it): null when memory
    // cannot be had, after printing why.
    static DataBlock* createRing(const EngineAllocator& allocator, int32_t length);
    static void destroyRing(const EngineAllocator& allocator, DataBlock* block);

    // Puts the line on `block`'s ring (which it then owns), keeping what it
    // held: the samples behind its position, as many as both rings hold.
    // Its positions stay. Its old ring is freed.
    static void moveToRing(DelayBuffer& buffer, DataBlock* block, const EngineAllocator& allocator);

    // Makes `buffer` read and write `owner`'s ring, at its own positions.
    static void shareRing(DelayBuffer& buffer, const DelayBuffer& owner);

    // Clears what was written and puts both indices at the start.
    static void reset(DelayBuffer& buffer);

    static void step(DelayBuffer& buffer)
    {
        int32_t next = buffer.readIndex + 1;
        if (next >= buffer.length)
            next = 0;
        buffer.readIndex = next;
    }

    // The same as `frames` calls of step.
    static void advance(DelayBuffer& buffer, int32_t frames)
    {
        // A position outside the ring (only a damaged record has one) steps
        // one by one until it is inside.
        while (frames > 0 && (buffer.readIndex < 0 || buffer.readIndex >= buffer.length))
        {
            step(buffer);
            --frames;
        }
        if (frames <= 0)
            return;
        const int64_t next = static_cast<int64_t>(buffer.readIndex) + frames;
        buffer.readIndex = static_cast<int32_t>(buffer.length == longestRing ? next & (longestRing - 1) : next % buffer.length);
    }

    // The sample `delay` samples behind the current frame, linearly
    // interpolated. The delay is clamped to 1 (0 while nothing has been
    // written this frame) .. maxDelay; a NaN delay reads 0.
    static double read(const DelayBuffer& buffer, double delay)
    {
        const int32_t r = buffer.readIndex;
        const double lowest = (r != buffer.writeIndex) ? 1.0 : 0.0;

        double c = (lowest > delay) ? lowest : delay;
        c = (buffer.maxDelay < c) ? static_cast<double>(buffer.maxDelay) : c;
        if (c != c)
            return 0.0;

        const double pos = static_cast<double>(buffer.length + r) - c;
        const int32_t i = static_cast<int32_t>(pos);
        const double frac = pos - i;
        const double a = buffer.samples[i & buffer.wrapMask];
        const double b = buffer.samples[(i + 1) & buffer.wrapMask];
        return (b - a) * frac + a;
    }

    static void write(DelayBuffer& buffer, double x)
    {
        writeAt(buffer, buffer.readIndex, x);
    }

    // write, with the current frame's position given (the lines of a
    // perform call in lanes share one, kept by the engine: see
    // SynthEngine::linePosition).
    static void writeAt(DelayBuffer& buffer, int32_t at, double x)
    {
        buffer.writeIndex = at;
        const int32_t slot = at & buffer.wrapMask;
        buffer.samples[slot] = x;
        const uint32_t page = static_cast<uint32_t>(slot) / pageSamples;
        buffer.writtenPages[page / 64] |= uint64_t { 1 } << (page % 64);
        if (!(x - x == 0.0))
            buffer.holdsNonFinite = 1;
    }

    // What `frames` writes of 0.0 would leave, one in each of the frames
    // before the current one at `at` (a line's shifter that did not run in
    // them): the positions they passed are cleared (all of the ring, from
    // its size on) and the write index is the last of them. The sound of
    // a line that was not written in some frames is thus the sound of one
    // written with silence: nothing it held before is heard again.
    static void writeSilence(DelayBuffer& buffer, int32_t at, double frames);

    // Frees the line's ring (when it owns it); the line is empty afterwards.
    static void release(DelayBuffer& buffer, const EngineAllocator& allocator);
};
