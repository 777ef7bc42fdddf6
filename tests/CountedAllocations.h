// The allocations of the one thread being measured, counted where every
// allocation ends: the C library's allocator (new, the framework's own
// blocks, the loader's thread-local storage). The bookkeeping is two
// atomics: a thread-local flag would be storage whose first touch on a
// thread may itself allocate.
//
// This header replaces malloc and its relatives, so exactly one source file
// of a test program includes it. Under the sanitizers, which bring
// allocators of their own, the C library's functions are not replaced:
// `countsCLibrary` is false there, and a program that wants a count anyway
// counts in its own operator new.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <thread>

namespace counted_allocations
{
inline std::atomic<int> allocations { 0 };
inline std::atomic<std::thread::id> countedThread {}; // no thread

inline bool counting()
{
    return countedThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

// The calling thread's allocations count while one of these lives.
struct CountAllocations
{
    CountAllocations() { countedThread.store(std::this_thread::get_id()); }
    ~CountAllocations() { countedThread.store(std::thread::id()); }
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
};

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr bool countsCLibrary = true;
#else
constexpr bool countsCLibrary = false;
#endif
} // namespace counted_allocations

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size)
{
    if (counted_allocations::counting())
        ++counted_allocations::allocations;
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    if (counted_allocations::counting())
        ++counted_allocations::allocations;
    return __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size)
{
    if (counted_allocations::counting())
        ++counted_allocations::allocations;
    return __libc_realloc(memory, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    if (counted_allocations::counting())
        ++counted_allocations::allocations;
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    *memory = memalign(alignment, size);
    return *memory != nullptr || size == 0 ? 0 : ENOMEM;
}
}
#endif
