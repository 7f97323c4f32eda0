#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace fftconvolver
{
/** An owning, zero-initialised, 64-byte aligned array. Only resize, resizeUnzeroed and clear
    allocate or free. */
template <typename T>
class Buffer
{
public:
    explicit Buffer (size_t initialSize = 0) { resize (initialSize); }
    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;
    virtual ~Buffer() { clear(); }

    /** Reallocates only when n differs from the current size; always leaves n zeros. */
    void resize (size_t n)
    {
        if (n != count)
        {
            clear();
            if (n > 0)
                elements = static_cast<T*> (::operator new (n * sizeof (T), std::align_val_t{alignment}));
            count = n;
            prepareLargeArray();
        }
        setZero();
    }

    /** Like resize, but leaves the contents unspecified: for arrays that are never read before
        being written. Their memory is still brought in now, not on first use. */
    void resizeUnzeroed (size_t n)
    {
        if (n == count)
            return;
        clear();
        if (n > 0)
            elements = static_cast<T*> (::operator new (n * sizeof (T), std::align_val_t{alignment}));
        count = n;
        if (!prepareLargeArray())
            setZero();
    }

    void clear()
    {
        if (elements != nullptr)
            ::operator delete (elements, std::align_val_t{alignment});
        elements = nullptr;
        count = 0;
    }

    void setZero() { std::fill (elements, elements + count, T()); }

    /** Both buffers must have the same size. */
    void copyFrom (const Buffer& other) { std::copy (other.elements, other.elements + other.count, elements); }

    /** Exchanges the arrays without copying or allocating. */
    void swap (Buffer& other) noexcept
    {
        std::swap (elements, other.elements);
        std::swap (count, other.count);
    }

    T& operator[] (size_t i) noexcept { return elements[i]; }
    const T& operator[] (size_t i) const noexcept { return elements[i]; }
    T* data() noexcept { return elements; }
    const T* data() const noexcept { return elements; }
    size_t size() const noexcept { return count; }

private:
    static constexpr size_t alignment = 64;
    static constexpr size_t largePage = 2 * 1024 * 1024;
    static constexpr size_t smallPage = 4096;
    static constexpr size_t populateFrom = 16 * smallPage;

    // A large array's memory is brought in at once rather than a fault per page on first touch,
    // and in the system's large pages where it allows: far fewer faults in preparation, none on
    // first use. Returns whether every page of the array is now in memory.
    bool prepareLargeArray() const noexcept
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
        const auto bytes = count * sizeof (T);
        if (elements == nullptr || bytes < populateFrom)
            return false;
        const auto begin = reinterpret_cast<std::uintptr_t> (elements);
        const auto first = (begin + largePage - 1) / largePage * largePage;
        const auto end = (begin + bytes) / largePage * largePage;
        if (end > first)
            madvise (reinterpret_cast<void*> (first), end - first, MADV_HUGEPAGE);
        const auto pageBegin = (begin + smallPage - 1) / smallPage * smallPage;
        const auto pageEnd = (begin + bytes) / smallPage * smallPage;
        if (madvise (reinterpret_cast<void*> (pageBegin), pageEnd - pageBegin, MADV_POPULATE_WRITE) != 0)
            return false;
        // The partial pages at either end.
        std::fill (elements, reinterpret_cast<T*> (pageBegin), T());
        std::fill (reinterpret_cast<T*> (pageEnd), elements + count, T());
        return true;
#else
        return false;
#endif
    }

    T* elements = nullptr;
    size_t count = 0;
};

using SampleBuffer = Buffer<float>;

} // namespace fftconvolver
