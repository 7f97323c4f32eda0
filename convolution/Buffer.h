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
/** An owning, zero-initialised, 64-byte aligned array. Only resize and clear allocate or free. */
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
            adviseLargePages();
        }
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

    // Large arrays are touched in preparation page by page; in the system's large pages that
    // costs a few hundred faults instead of thousands.
    void adviseLargePages() const noexcept
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        const auto begin = reinterpret_cast<std::uintptr_t> (elements);
        const auto first = (begin + largePage - 1) / largePage * largePage;
        const auto end = (begin + count * sizeof (T)) / largePage * largePage;
        if (elements != nullptr && end > first)
            madvise (reinterpret_cast<void*> (first), end - first, MADV_HUGEPAGE);
#endif
    }
    T* elements = nullptr;
    size_t count = 0;
};

using SampleBuffer = Buffer<float>;

} // namespace fftconvolver
