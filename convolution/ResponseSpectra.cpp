/*
 * Splits an impulse response into power-of-two blocks, zero-pads each to twice its length and
 * transforms it, storing each partition's real part and then its imaginary part, stride floats
 * apart, in one buffer.
 */
#include "ResponseSpectra.h"

#include "AudioFFT.h"
#include "PowerOfTwo.h"

#include <algorithm>
#include <cstring>

namespace fftconvolver
{
bool ResponseSpectra::build (size_t blockSize, const float* ir, size_t irLen)
{
    if (blockSize == 0)
        return false;

    blockLength = nextPowerOfTwo (blockSize);
    // Rounds up and keeps at least one partition: 1000 samples at a block of 256 give 4
    // partitions.
    count = std::max<size_t> (1, (irLen + blockLength - 1) / blockLength);
    const size_t stride = strideFor (blockLength);
    spectra.resize (2 * stride * count);

    audiofft::AudioFFT fft;
    fft.init (2 * blockLength);
    SampleBuffer segment (2 * blockLength);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t offset = i * blockLength;
        const size_t n = offset < irLen ? std::min (blockLength, irLen - offset) : 0;
        // Clears the previous partition's samples and keeps the second half as zero padding.
        segment.setZero();
        if (n > 0)
            std::memcpy (segment.data(), ir + offset, n * sizeof (float));
        float* re = spectra.data() + 2 * stride * i;
        fft.fft (segment.data(), re, re + stride);
    }
    return true;
}

} // namespace fftconvolver
