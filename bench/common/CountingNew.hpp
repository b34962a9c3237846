#pragma once

// Replaces the global operator new and delete so that a benchmark can count heap allocations:
// in all threads together and in the calling thread alone. Include in exactly one source file
// of a benchmark executable.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace ZetorvinBench
{
inline std::atomic<uint64_t> allocations{0};        // every thread
inline thread_local uint64_t threadAllocations = 0; // this thread
} // namespace ZetorvinBench

void* operator new(std::size_t size)
{
    ZetorvinBench::allocations.fetch_add(1, std::memory_order_relaxed);
    ++ZetorvinBench::threadAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
