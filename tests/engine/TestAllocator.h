// An engine allocator for tests: counts what is taken and given back, and can
// refuse allocations on request.
#pragma once

#include "DelayBuffer.h"

#include <cstdlib>
#include <functional>

struct TestAllocator
{
    int attempts = 0;
    int allocations = 0;
    int releases = 0;
    long long bytesHeld = 0;
    // Return true to make this allocation fail (attempt counts every call from 0).
    std::function<bool(std::size_t bytes, int attempt)> refuse;

    EngineAllocator hooks()
    {
        return EngineAllocator { &allocateHook, &releaseHook, this };
    }

private:
    struct Header
    {
        std::size_t bytes;
        std::max_align_t align;
    };

    static void* allocateHook(void* context, std::size_t bytes)
    {
        auto& self = *static_cast<TestAllocator*>(context);
        const int attempt = self.attempts++;
        if (self.refuse && self.refuse(bytes, attempt))
            return nullptr;
        auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
        if (header == nullptr)
            return nullptr;
        header->bytes = bytes;
        ++self.allocations;
        self.bytesHeld += static_cast<long long>(bytes);
        return header + 1;
    }

    static void releaseHook(void* context, void* memory)
    {
        auto& self = *static_cast<TestAllocator*>(context);
        if (memory == nullptr)
            return;
        auto* header = static_cast<Header*>(memory) - 1;
        ++self.releases;
        self.bytesHeld -= static_cast<long long>(header->bytes);
        std::free(header);
    }
};
