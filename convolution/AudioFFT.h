#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace audiofft
{
/** Forward and inverse real FFT of power-of-two length, spectrum in split-complex form:
    re[k], im[k] for bins k = 0 … N/2 (DC to Nyquist). fft is unscaled with the usual sign,
    X[k] = sum x[j]·e^(−2πi·jk/N); ifft scales by 1/N, so ifft (fft (x)) == x.

    Computed in double precision: the N real samples are read as N/2 complex points, a
    self-sorting (Stockham) radix-4 complex transform of that half length runs on them in
    four-point vectors, and a split step turns its result into the half spectrum. Floats are
    converted only at the boundary. Sizes up to 16 use a direct DFT. The object keeps a work
    buffer, so one object serves one thread. */
class AudioFFT
{
public:
    AudioFFT() = default;
    AudioFFT (const AudioFFT&) = delete;
    AudioFFT& operator= (const AudioFFT&) = delete;

    /** Number of bins for `size` samples: size/2 + 1. */
    static size_t ComplexSize (size_t size) { return size / 2 + 1; }

    /** 0 releases the tables; otherwise a power of two ≥ 2. Allocates unless the size and the
        buffers are unchanged. sharedScratch, when given, holds `size` doubles that transforms of
        one thread may share: they hold nothing between calls or pieces. sharedState (with
        sharedScratch; `size` doubles) is a second such buffer, for objects that run only whole
        transforms: the pieces below must then not be interleaved with other transforms sharing
        it. Both must outlive this object. */
    void init (size_t size, double* sharedScratch = nullptr, double* sharedState = nullptr);
    /** N samples in, N/2 + 1 bins out; im[0] and im[N/2] are 0. Audio thread; allocates nothing. */
    void fft (const float* data, float* re, float* im);
    /** N/2 + 1 bins in (im[0] and im[N/2] ignored), N samples out. Audio thread; allocates nothing. */
    void ifft (float* data, const float* re, const float* im);

    /** The transforms cut into pieces of about two stages (0 when not initialised): running
        fftPiece (or ifftPiece) for 0 … pieceCount() − 1 in order, with the same buffers, gives
        exactly fft (or ifft), so a caller can spread one transform over time. The work buffer
        holds the state between pieces: no other transform may run on this object in between.
        Allocates nothing. */
    size_t pieceCount() const;
    void fftPiece (size_t piece, const float* data, float* re, float* im);
    void ifftPiece (size_t piece, float* data, const float* re, const float* im);

    struct Stage
    {
        size_t length;   // of the sequences it joins into
        size_t stride;   // number of interleaved sequences
        size_t twiddles; // offset of its twiddles in w
        bool radix8;     // the last stage when log2 (N/2) is odd: radix 4, then radix 2
    };

    /** The constant tables of one size, built once per process and shared by every transform of
        that size while any uses them. */
    struct Tables
    {
        // The stages' twiddles W^p, W^2p, W^3p (in blocks of four p for the first two stages, six
        // values per p for the others), then the split step's cos and sin (2πk/N), k < N/4. For a
        // direct DFT (no stages) cos and sin (2πt/N), t < N.
        std::vector<double> w;
        size_t splitCosines = 0; // offsets in w
        size_t splitSines = 0;
        std::vector<Stage> stages;
    };

private:
    size_t size = 0;
    std::shared_ptr<const Tables> tables;
    const double* w = nullptr; // tables->w
    // Two buffers of N/2 complex points in blocks of four (real parts, then imaginary): `state`,
    // which holds a transform between its pieces, and `scratch`, which holds nothing between
    // pieces and may be shared.
    std::vector<double> ownState;
    double* state = nullptr; // ownState's, or a shared one
    std::vector<double> ownScratch;
    double* scratch = nullptr;

    void runStage (size_t index, const double* from, double* to) const;
    const double* runStages (size_t first, size_t last);
    void firstTwoStages (const float* data);
    void finishInverse (const double* points, float* data);
    bool fusedFirstStages (bool fromSamples) const;
    void directForward (float* re, float* im) const;
    void directInverse (float* data) const;
};

} // namespace audiofft
