#pragma once

#include "Buffer.h"

#include <cstddef>

namespace fftconvolver
{
/** A response cut into partitions of B samples, each zero-padded to 2B and transformed, laid out
    as an UniformConvolver of partition length B keeps its own: partition i's real part, then its
    imaginary part, stride floats each. Immutable once built, so any number of convolvers may read
    it at once (UniformConvolver::useResponse); it must outlive their use of it. */
class ResponseSpectra
{
public:
    ResponseSpectra() = default;
    ResponseSpectra (const ResponseSpectra&) = delete;
    ResponseSpectra& operator= (const ResponseSpectra&) = delete;

    /** Transforms irLen samples in partitions of blockSize rounded up to a power of two; at least
        one partition, all zeros for an empty response. False for blockSize 0. Allocates. */
    bool build (size_t blockSize, const float* ir, size_t irLen);

    /** Floats from one partition's real part to its imaginary part: whole 64-byte lines. */
    static size_t strideFor (size_t blockSize) noexcept { return (blockSize + 1 + 15) / 16 * 16; }

    size_t blockSize() const noexcept { return blockLength; }
    size_t partitions() const noexcept { return count; }
    const float* data() const noexcept { return spectra.data(); }

private:
    size_t blockLength = 0;
    size_t count = 0;
    SampleBuffer spectra;
};

} // namespace fftconvolver
