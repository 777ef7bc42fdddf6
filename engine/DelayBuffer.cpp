#include "DelayBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace
{
// Large blocks come from the system page-aligned, so the 96 delay rings, all
// of one size and all read at the same position, would fall into the same
// cache sets and evict each other on every frame. Each block therefore
// starts a varying number of cache lines into its allocation; the pointer to
// the allocation is kept just before the block.
constexpr std::size_t cacheLine = 64;
constexpr std::size_t staggerLines = 64;

void* systemAllocate(void*, std::size_t bytes)
{
    if (bytes > SIZE_MAX - (staggerLines + 1) * cacheLine)
        return nullptr;
    auto* base = static_cast<unsigned char*>(std::malloc(bytes + (staggerLines + 1) * cacheLine));
    if (base == nullptr)
        return nullptr;
    const std::size_t lines = (reinterpret_cast<std::uintptr_t>(base) >> 12) % staggerLines;
    unsigned char* block = base + (lines + 1) * cacheLine;
    std::memcpy(block - sizeof base, &base, sizeof base);
    return block;
}

void systemDeallocate(void*, void* memory)
{
    if (memory == nullptr)
        return;
    unsigned char* base;
    std::memcpy(&base, static_cast<unsigned char*>(memory) - sizeof base, sizeof base);
    std::free(base);
}

constexpr int32_t largestFrames = 33554432; // 2^25 doubles: 256 MiB

void clearSamples(double* samples, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        samples[i] = 0.0;
}
} // namespace

const EngineAllocator& EngineAllocator::system()
{
    static const EngineAllocator allocator { systemAllocate, systemDeallocate, nullptr };
    return allocator;
}

bool resizeDataBuffer(const EngineAllocator& allocator, DataBlock& block, int32_t n)
{
    if (n < 0)
        n = 0;

    bool complete = true;

    for (;;)
    {
        if (n > largestFrames)
        {
            std::fputs("warning: constraining [data] to < 256MB\n", stdout);
            n = largestFrames;
        }

        const int64_t heldSamples = static_cast<int64_t>(block.frames) * block.channels;
        if (block.samples != nullptr && static_cast<int64_t>(n) == heldSamples)
        {
            block.channels = 1;
            block.frames = n;
            clearSamples(block.samples, n);
            return complete;
        }

        double* memory = nullptr;
        if (n > 0)
        {
            memory = static_cast<double*>(allocator.allocate(allocator.context, static_cast<std::size_t>(n) * sizeof(double)));
            if (memory == nullptr)
            {
                std::fputs("allocating [data]: out of memory\n", stderr);
                complete = false;
                if (n == 4)
                    return false; // even the smallest fallback failed: give up, block unchanged
                n = (n > 512) ? 512 : 4;
                continue;
            }
            clearSamples(memory, n);
        }

        if (block.samples != nullptr)
        {
            const int32_t keep = (block.frames < n) ? block.frames : n;
            if (block.channels == 1)
            {
                if (keep > 0)
                    std::memcpy(memory, block.samples, static_cast<std::size_t>(keep) * sizeof(double));
            }
            else
            {
                for (int32_t i = 0; i < keep; ++i)
                    memory[i] = block.samples[static_cast<int64_t>(i) * block.channels];
            }
            allocator.deallocate(allocator.context, block.samples);
        }

        block.samples = memory;
        block.frames = n;
        block.channels = 1;
        return complete;
    }
}

bool DelayBuffer::reset(DelayBuffer& buffer, const EngineAllocator& allocator)
{
    int32_t start = 0;

    if (buffer.dataBlock == nullptr)
    {
        auto* block = static_cast<DataBlock*>(allocator.allocate(allocator.context, sizeof(DataBlock)));
        if (block == nullptr)
        {
            std::fputs("allocating [data]: out of memory\n", stderr);
            return false;
        }
        *block = DataBlock { 0, 0, nullptr, 0.0 };
        buffer.dataBlock = block;

        buffer.maxDelay = longestDelay;
        buffer.length = ringLength;
        resizeDataBuffer(allocator, *block, ringLength);

        if (block->frames != ringLength)
        {
            std::fputs("delay memory size error\n", stderr);
            buffer.samples = nullptr;
            return false;
        }

        buffer.samples = block->samples;
        start = static_cast<int32_t>(block->cursor);
    }
    else if (buffer.samples != nullptr)
    {
        clearSamples(buffer.samples, buffer.length);
    }
    else
    {
        return false; // never got its memory: nothing to clear
    }

    buffer.writeIndex = start;
    buffer.wrapMask = buffer.length - 1;
    buffer.readIndex = start;
    return true;
}

void DelayBuffer::release(DelayBuffer& buffer, const EngineAllocator& allocator)
{
    if (buffer.dataBlock != nullptr)
    {
        if (buffer.dataBlock->samples != nullptr)
            allocator.deallocate(allocator.context, buffer.dataBlock->samples);
        allocator.deallocate(allocator.context, buffer.dataBlock);
    }
    buffer = DelayBuffer { nullptr, 0, 0, 0, 0, 0, nullptr };
}
