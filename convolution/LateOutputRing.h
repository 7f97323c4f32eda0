#pragma once

#include "Buffer.h"
#include "ConvolutionKernels.h"

#include <cstddef>

namespace fftconvolver
{
/** The late-stage output of convolvers whose windows run in step, summed as they finish: one
    buffer of T samples for the window being heard and one for each of the next two, indexed by
    the window's number. A finished window's transform adds its first half to the window after
    next and its second half to the one after that, so any number of convolvers share three
    buffers instead of keeping three each, and their outputs come out summed. Its reader clears
    each window once heard. */
class LateOutputRing
{
public:
    /** For windows of T samples. Allocates. */
    void resize (size_t tailBlockSize)
    {
        length = tailBlockSize;
        samples.resize (3 * tailBlockSize);
    }

    size_t blockSize() const noexcept { return length; }
    float* window (size_t index) noexcept { return samples.data() + (index % 3) * length; }

    void clear() noexcept { samples.setZero(); }
    /** Adds every window of another ring of the same length, whose windows have the same numbers. */
    void add (const LateOutputRing& other) noexcept
    {
        Sum (samples.data(), samples.data(), other.samples.data(), samples.size());
    }

private:
    size_t length = 0;
    SampleBuffer samples;
};

} // namespace fftconvolver
