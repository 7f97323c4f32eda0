#pragma once

#include "AudioFFTImpl.h"
#include "StockhamFFT.h"

#include <cstddef>
#include <memory>

namespace audiofft
{
/** Forward and inverse real FFT of power-of-two length, spectrum in split-complex form:
    re[k], im[k] for bins k = 0 … N/2 (DC to Nyquist). fft is unscaled with the usual sign,
    X[k] = sum x[j]·e^(−2πi·jk/N); ifft scales by 1/N, so ifft (fft (x)) == x. */
class AudioFFT
{
public:
    AudioFFT();
    ~AudioFFT();
    AudioFFT (const AudioFFT&) = delete;
    AudioFFT& operator= (const AudioFFT&) = delete;

    /** Number of bins for `size` samples: size/2 + 1. */
    static size_t ComplexSize (size_t size) { return size / 2 + 1; }

    /** 0 releases the tables; otherwise a power of two ≥ 2. Allocates unless the size is unchanged.
        sharedScratch, when given, holds `size` doubles that transforms of one thread may share:
        they hold nothing between calls or pieces. sharedState (with sharedScratch; `size`
        doubles) is a second such buffer, for objects that run only whole transforms: the
        pieces below must then not be interleaved with other transforms sharing it. */
    void init (size_t size, double* sharedScratch = nullptr, double* sharedState = nullptr);
    /** N samples in, N/2 + 1 bins out; im[0] and im[N/2] are 0. Allocates nothing. */
    void fft (const float* data, float* re, float* im);
    /** N/2 + 1 bins in (im[0] and im[N/2] ignored), N samples out. Allocates nothing. */
    void ifft (float* data, const float* re, const float* im);

    /** The transforms cut into pieces that can be run at different times, in order; running all
        of them gives exactly fft (or ifft). No other transform may run on this object between
        the pieces of one. Allocates nothing. */
    size_t pieceCount() const { return impl->pieceCount(); }
    void fftPiece (size_t piece, const float* data, float* re, float* im) { impl->fftPiece (piece, data, re, im); }
    void ifftPiece (size_t piece, float* data, const float* re, const float* im)
    {
        impl->ifftPiece (piece, data, re, im);
    }

private:
    std::unique_ptr<detail::AudioFFTImpl> impl;
};

} // namespace audiofft
