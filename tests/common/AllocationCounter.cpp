/*
 * Replaces the global allocation and deallocation operators. Every new, including the nothrow and
 * aligned forms, increments a per-thread counter before calling malloc or aligned_alloc, and every
 * delete calls free. AllocationCounter takes a snapshot of the calling thread's counter when it is
 * built, and count() subtracts it, so it reports only that thread's allocations and is meaningful
 * only when read on the thread that built it.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local std::size_t allocationsOnThisThread = 0;

void* countedAllocate (std::size_t size)
{
    ++allocationsOnThisThread;
    // A zero-byte request takes one byte, so a successful new never yields the null pointer that
    // malloc(0) may return.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAllocateAligned (std::size_t size, std::align_val_t alignment)
{
    ++allocationsOnThisThread;
    auto a = static_cast<std::size_t> (alignment);
    // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up:
    // 10 bytes at alignment 64 become 64.
    if (auto* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return countedAllocate (size);
}
void* operator new[] (std::size_t size)
{
    return countedAllocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocationsOnThisThread;
    // Counted even when malloc fails and null is returned.
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocationsOnThisThread;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return countedAllocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return countedAllocateAligned (size, a);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

namespace nimbrel::test
{
AllocationCounter::AllocationCounter() : start (allocationsOnThisThread) {}
AllocationCounter::~AllocationCounter() = default;
std::size_t AllocationCounter::count() const noexcept
{
    return allocationsOnThisThread - start;
}
} // namespace nimbrel::test
