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

int32_t DelayBuffer::ringFor(double reach)
{
    if (!(reach >= 0.0))
        reach = 0.0;
    if (reach > longestDelay)
        reach = longestDelay;
    int32_t length = shortestRing;
    while (length <= reach && length < longestRing)
        length *= 2;
    return length;
}

DataBlock* DelayBuffer::createRing(const EngineAllocator& allocator, int32_t length)
{
    auto* block = static_cast<DataBlock*>(allocator.allocate(allocator.context, sizeof(DataBlock)));
    if (block == nullptr)
    {
        std::fputs("allocating [data]: out of memory\n", stderr);
        return nullptr;
    }
    *block = DataBlock { 0, 0, nullptr, 0.0 };

    if (!resizeDataBuffer(allocator, *block, length) || block->frames != length)
    {
        std::fputs("delay memory size error\n", stderr);
        destroyRing(allocator, block);
        return nullptr;
    }
    // Written once here, so that no page of the ring is first touched by
    // the audio thread.
    std::memset(block->samples, 0, static_cast<std::size_t>(length) * sizeof(double));
    return block;
}

void DelayBuffer::destroyRing(const EngineAllocator& allocator, DataBlock* block)
{
    if (block == nullptr)
        return;
    if (block->samples != nullptr)
        allocator.deallocate(allocator.context, block->samples);
    allocator.deallocate(allocator.context, block);
}

void DelayBuffer::moveToRing(DelayBuffer& buffer, DataBlock* block, const EngineAllocator& allocator)
{
    const int32_t mask = block->frames - 1;

    uint64_t pages[4] = { 0, 0, 0, 0 };
    if (buffer.samples != nullptr)
    {
        const int32_t size = ringSize(buffer) < block->frames ? ringSize(buffer) : block->frames;
        const auto read = static_cast<uint32_t>(buffer.readIndex);
        for (uint32_t back = 1; back <= static_cast<uint32_t>(size); ++back)
        {
            const double x = buffer.samples[(read - back) & static_cast<uint32_t>(buffer.wrapMask)];
            uint64_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            if (bits == 0)
                continue; // the new ring is zero already
            const uint32_t to = (read - back) & static_cast<uint32_t>(mask);
            block->samples[to] = x;
            const uint32_t page = to / pageSamples;
            pages[page / 64] |= uint64_t { 1 } << (page % 64);
        }
    }
    else
    {
        buffer.readIndex = 0;
        buffer.writeIndex = 0;
    }

    if (buffer.dataBlock != nullptr)
        destroyRing(allocator, buffer.dataBlock);
    buffer.dataBlock = block;
    buffer.samples = block->samples;
    buffer.length = longestRing;
    buffer.wrapMask = mask;
    buffer.maxDelay = longestDelay;
    std::memcpy(buffer.writtenPages, pages, sizeof pages);
}

void DelayBuffer::shareRing(DelayBuffer& buffer, const DelayBuffer& owner)
{
    if (buffer.samples == nullptr)
    {
        buffer.readIndex = 0;
        buffer.writeIndex = 0;
    }
    buffer.dataBlock = nullptr;
    buffer.samples = owner.samples;
    buffer.length = owner.length;
    buffer.wrapMask = owner.wrapMask;
    buffer.maxDelay = owner.maxDelay;
    std::memcpy(buffer.writtenPages, owner.writtenPages, sizeof buffer.writtenPages);
    buffer.holdsNonFinite |= owner.holdsNonFinite;
}

namespace
{
// Clears the ring's samples [from, to), page by page where pages were
// written; a page cleared whole is marked as holding zeros only.
void clearRange(DelayBuffer& buffer, int32_t from, int32_t to)
{
    constexpr int32_t page = DelayBuffer::pageSamples;
    for (int32_t first = from / page * page; first < to; first += page)
    {
        const uint32_t index = static_cast<uint32_t>(first) / page;
        uint64_t& bits = buffer.writtenPages[index / 64];
        const uint64_t bit = uint64_t { 1 } << (index % 64);
        if ((bits & bit) == 0)
            continue;
        const int32_t begin = first > from ? first : from;
        const int32_t end = first + page < to ? first + page : to;
        clearSamples(buffer.samples + begin, end - begin);
        if (begin == first && end == first + page)
            bits &= ~bit;
    }
}
} // namespace

void DelayBuffer::writeSilence(DelayBuffer& buffer, int32_t at, double frames)
{
    if (buffer.samples == nullptr || !(frames > 0.0))
        return;
    const int32_t size = ringSize(buffer);
    const int32_t count = frames >= size ? size : static_cast<int32_t>(frames);
    const int32_t first = (at - count) & buffer.wrapMask;
    if (first + count <= size)
        clearRange(buffer, first, first + count);
    else
    {
        clearRange(buffer, first, size);
        clearRange(buffer, 0, first + count - size);
    }
    buffer.writeIndex = (at - 1) & (buffer.length - 1);
}

void DelayBuffer::reset(DelayBuffer& buffer)
{
    if (buffer.samples != nullptr)
        clearRange(buffer, 0, ringSize(buffer)); // only what was written holds anything but zeros
    for (uint64_t& pages : buffer.writtenPages)
        pages = 0;
    buffer.holdsNonFinite = 0;
    buffer.writeIndex = 0;
    buffer.readIndex = 0;
}

void DelayBuffer::release(DelayBuffer& buffer, const EngineAllocator& allocator)
{
    if (buffer.dataBlock != nullptr)
        destroyRing(allocator, buffer.dataBlock);
    buffer = DelayBuffer { nullptr, 0, 0, 0, 0, 0, nullptr, { 0, 0, 0, 0 }, 0 };
}
