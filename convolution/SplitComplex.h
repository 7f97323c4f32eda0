#pragma once

#include "Buffer.h"

namespace fftconvolver
{
/** A complex vector stored as separate real and imaginary arrays (the layout of AudioFFT). */
class SplitComplex
{
public:
    explicit SplitComplex (size_t initialSize = 0) { resize (initialSize); }

    /** Allocates unless the size is unchanged; leaves zeros. */
    void resize (size_t n)
    {
        reals.resize (n);
        imags.resize (n);
        count = n;
    }
    void clear()
    {
        reals.clear();
        imags.clear();
        count = 0;
    }
    void setZero()
    {
        reals.setZero();
        imags.setZero();
    }
    void copyFrom (const SplitComplex& other)
    {
        reals.copyFrom (other.reals);
        imags.copyFrom (other.imags);
    }

    size_t size() const noexcept { return count; }
    float* re() noexcept { return reals.data(); }
    const float* re() const noexcept { return reals.data(); }
    float* im() noexcept { return imags.data(); }
    const float* im() const noexcept { return imags.data(); }

private:
    size_t count = 0;
    Buffer<float> reals;
    Buffer<float> imags;
};

} // namespace fftconvolver
