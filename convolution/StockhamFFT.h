#pragma once

#include "AudioFFTImpl.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace audiofft
{
/** Real DFT computed in double precision: the N real samples are read as N/2 complex points, a
    self-sorting radix-4 complex transform of that half length runs on them, and a split step
    turns its result into the half spectrum. Floats are converted only at the boundary. */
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
        bool radix2;     // the last stage when log2 (N/2) is odd
    };

    /** The constant tables of one size, built once per process and shared by every transform of
        that size while any uses them. */
    struct Tables
    {
        std::vector<double> w; // per-stage twiddles W^p, W^2p, W^3p, then the split step's cosines
        size_t splitTable = 0; // offset of the split step's cosine table in w
        std::vector<Stage> stages;
    };

private:
    size_t size = 0;
    std::shared_ptr<const Tables> tables;
    const double* w = nullptr; // tables->w
    // Two buffers of N/2 complex points, each real parts then imaginary: `state`, which holds a
    // transform between its pieces, and `scratch`, which holds nothing between pieces and may be
    // shared.
    std::vector<double> ownState;
    double* state = nullptr; // ownState's, or a shared one
    std::vector<double> ownScratch;
    double* scratch = nullptr;

    void runStage (size_t index, bool inverse);
    const double* runStagesOfPiece (size_t piece, bool inverse);
    void rftfsub (const double* zr, const double* zi, float* outRe, float* outIm) const;
    void rftbsub (const float* inRe, const float* inIm, double* zr, double* zi) const;
};

} // namespace audiofft
