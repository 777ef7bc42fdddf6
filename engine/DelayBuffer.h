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

struct DelayBuffer
{
    double* samples;
    int32_t length;
    int32_t wrapMask;
    int32_t maxDelay;
    int32_t readIndex;
    int32_t writeIndex;
    DataBlock* dataBlock;
    // One bit per page of samples (pageSamples each) written since the ring
    // was allocated or last cleared: a reset clears only those.
    uint64_t writtenPages[4];
    // 1 once an infinity or NaN was written (until the next reset).
    int32_t holdsNonFinite;

    static constexpr int32_t ringLength = 131072;
    static constexpr int32_t longestDelay = 88200;
    static constexpr int32_t pageSamples = 512;
    static_assert(ringLength / pageSamples == 4 * 64, "one bit per page");

    // First call: allocate the ring (false when that fails, after printing
    // "delay memory size error"). Later calls: clear what was written. Both
    // put the indices at the start.
    static bool reset(DelayBuffer& buffer, const EngineAllocator& allocator);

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
        if (frames > 0)
            buffer.readIndex = static_cast<int32_t>((static_cast<int64_t>(buffer.readIndex) + frames) % buffer.length);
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
        buffer.samples[at] = x;
        const uint32_t page = static_cast<uint32_t>(at) / pageSamples;
        buffer.writtenPages[page / 64] |= uint64_t { 1 } << (page % 64);
        if (!(x - x == 0.0))
            buffer.holdsNonFinite = 1;
    }

    // Frees the sample memory and the block; the buffer is empty afterwards.
    static void release(DelayBuffer& buffer, const EngineAllocator& allocator);
};
