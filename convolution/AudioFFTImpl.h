#pragma once

#include <cstddef>

namespace audiofft::detail
{
/** A real-to-complex transform of power-of-two length with the spectrum in split form.
    Implementations keep a work buffer, so one object serves one thread. */
class AudioFFTImpl
{
public:
    AudioFFTImpl() = default;
    AudioFFTImpl (const AudioFFTImpl&) = delete;
    AudioFFTImpl& operator= (const AudioFFTImpl&) = delete;
    virtual ~AudioFFTImpl() = default;

    /** Prepares for `size` samples (0, or a power of two of at least 2); allocates. */
    virtual void init (size_t size) = 0;
    /** size samples in, size/2 + 1 bins out, unscaled; allocates nothing. */
    virtual void fft (const float* data, float* re, float* im) = 0;
    /** size/2 + 1 bins in, size samples out, scaled by 1/size; allocates nothing. */
    virtual void ifft (float* data, const float* re, const float* im) = 0;
};

} // namespace audiofft::detail
