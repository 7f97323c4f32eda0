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

    /** Prepares for `size` samples (0, or a power of two of at least 2); allocates. With
        sharedScratch (`size` doubles, outliving this object) the object keeps only the buffer
        that carries a transform between its pieces; transforms sharing a scratch must then run
        on one thread. With sharedState as well (`size` doubles, outliving this object) it keeps
        no buffer at all: it then runs only whole transforms (fft, ifft), never pieces between
        which another transform sharing that state runs. */
    virtual void init (size_t size, double* sharedScratch, double* sharedState) = 0;
    /** size samples in, size/2 + 1 bins out, unscaled; allocates nothing. */
    virtual void fft (const float* data, float* re, float* im) = 0;
    /** size/2 + 1 bins in, size samples out, scaled by 1/size; allocates nothing. */
    virtual void ifft (float* data, const float* re, const float* im) = 0;

    /** Pieces that fft and ifft consist of (0 when not initialised). Running fftPiece (or
        ifftPiece) for 0 … pieceCount() − 1 in order, with the same buffers, is fft (or ifft);
        lets a caller spread one transform over time. The work buffer holds the state between
        pieces, so no other transform may run on this object in between. */
    virtual size_t pieceCount() const = 0;
    virtual void fftPiece (size_t piece, const float* data, float* re, float* im) = 0;
    virtual void ifftPiece (size_t piece, float* data, const float* re, const float* im) = 0;
};

} // namespace audiofft::detail
