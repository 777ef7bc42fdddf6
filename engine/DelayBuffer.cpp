#include "DelayBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

// Under the leak checker, mapped blocks are scanned for pointers like the
// heap: the engine record is one of them and holds the only pointers to its
// smaller blocks, which would otherwise count as leaked while it lives.
#if defined(__SANITIZE_ADDRESS__)
#define QUELBAR_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define QUELBAR_LEAK_CHECKED 1
#endif
#endif
#if defined(QUELBAR_LEAK_CHECKED) && !defined(_WIN32)
#include <sanitizer/lsan_interface.h>
#else
#undef QUELBAR_LEAK_CHECKED
#endif

namespace
{
// Large blocks come from the system page-aligned, so the 96 delay rings, all
// of one size and all read at the same position, would fall into the same
// cache sets and evict each other on every frame. Each block therefore
// starts a varying number of cache lines into its allocation; what is needed
// to give the allocation back is kept just before the block.
constexpr std::size_t cacheLine = 64;
constexpr std::size_t staggerLines = 64;
constexpr std::size_t headroom = (staggerLines + 1) * cacheLine;

// Blocks from this size on are mapped from the operating system: their pages
// read as zeros and take no memory until they are first written.
constexpr std::size_t mappedFrom = 64 * 1024;

struct AllocationHeader
{
    void* base;
    std::size_t mappedBytes; // 0: from malloc
};

void* mapZeroedPages(std::size_t bytes)
{
#if defined(_WIN32)
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
#if defined(QUELBAR_LEAK_CHECKED)
    __lsan_register_root_region(p, bytes);
#endif
    return p;
#endif
}

void unmapPages(void* base, std::size_t bytes)
{
#if defined(_WIN32)
    (void)bytes;
    VirtualFree(base, 0, MEM_RELEASE);
#else
#if defined(QUELBAR_LEAK_CHECKED)
    __lsan_unregister_root_region(base, bytes);
#endif
    munmap(base, bytes);
#endif
}

void* systemAllocate(void*, std::size_t bytes)
{
    if (bytes > SIZE_MAX - headroom)
        return nullptr;
    const std::size_t total = bytes + headroom;
    const bool mapped = bytes >= mappedFrom;
    auto* base = static_cast<unsigned char*>(mapped ? mapZeroedPages(total) : std::calloc(1, total));
    if (base == nullptr)
        return nullptr;
    const std::size_t lines = (reinterpret_cast<std::uintptr_t>(base) >> 12) % staggerLines;
    unsigned char* block = base + (lines + 1) * cacheLine;
    const AllocationHeader header { base, mapped ? total : 0 };
    std::memcpy(block - sizeof header, &header, sizeof header);
    return block;
}

void systemDeallocate(void*, void* memory)
{
    if (memory == nullptr)
        return;
    AllocationHeader header;
    std::memcpy(&header, static_cast<unsigned char*>(memory) - sizeof header, sizeof header);
    if (header.mappedBytes != 0)
        unmapPages(header.base, header.mappedBytes);
    else
        std::free(header.base);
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
    static const EngineAllocator allocator { systemAllocate, systemDeallocate, nullptr, true };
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
            if (!allocator.givesZeroedMemory)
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
        // Only what was written holds anything but zeros.
        for (int32_t page = 0; page * pageSamples < buffer.length; ++page)
            if ((buffer.writtenPages[page / 64] >> (page % 64)) & 1u)
                clearSamples(buffer.samples + page * pageSamples, pageSamples);
    }
    else
    {
        return false; // never got its memory: nothing to clear
    }

    for (uint64_t& pages : buffer.writtenPages)
        pages = 0;
    buffer.holdsNonFinite = 0;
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
    buffer = DelayBuffer { nullptr, 0, 0, 0, 0, 0, nullptr, { 0, 0, 0, 0 }, 0 };
}
