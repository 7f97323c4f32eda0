#pragma once

#include "AudioFFTImpl.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace audiofft
{
/** Real DFT computed in double precision: the N real samples are read as N/2 complex points, a
    self-sorting radix-4 complex transform of that half length runs on them in four-point vectors,
    and a split step turns its result into the half spectrum. Floats are converted only at the
    boundary. Sizes up to 16 use a direct DFT. */
class StockhamFFT : public detail::AudioFFTImpl
{
public:
    StockhamFFT() = default;

    /** Builds the tables for `size`; returns at once when the size and scratch are unchanged. */
    void init (size_t size, double* sharedScratch, double* sharedState) override;
    /** Audio thread; allocates nothing. */
    void fft (const float* data, float* re, float* im) override;
    /** Audio thread; allocates nothing. */
    void ifft (float* data, const float* re, const float* im) override;

    size_t pieceCount() const override;
    void fftPiece (size_t piece, const float* data, float* re, float* im) override;
    void ifftPiece (size_t piece, float* data, const float* re, const float* im) override;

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
