#include "StockhamFFT.h"
#include "VectorClones.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

namespace audiofft
{
/*  With m = N/2 and z[j] = x[2j] + i·x[2j+1], the complex transform with the positive exponent
    gives Z[k] = sum z[j]·e^(2πijk/m). The split step then forms the half spectrum of x,
        E = (Z[k] + conj Z[m−k]) / 2,  O = (Z[k] − conj Z[m−k]) / 2i,  W = e^(2πik/N),
        Y[k] = E + W·O,  Y[m−k] = conj (E − W·O),
    where Y[k] = sum x[j]·e^(2πijk/N); the facade's spectrum is its conjugate. The inverse runs
    the split step backwards and the complex transform with the negative exponent, which is the
    positive one with the real and imaginary arrays exchanged.

    The complex transform is a Stockham (self-sorting) decimation in frequency: each radix-4
    stage reads one buffer and writes the other in natural order, so there is no bit-reversal
    pass with its cache-hostile scattered writes. Points are kept as separate arrays of real and
    imaginary doubles, so every stage is a plain loop the compiler vectorises. */

namespace
{
/*  One radix-4 stage on s interleaved sequences of length n (element p of sequence q at
    q + s·p). With a, b, c, d the elements p, p + n/4, p + n/2, p + 3n/4 and W = e^(2πi/n):
        y0 = (a + c) + (b + d)              y1 = W^p  · ((a − c) + i(b − d))
        y2 = W^2p · ((a + c) − (b + d))     y3 = W^3p · ((a − c) − i(b − d))
    and yr goes to q + s·(4p + r): the next stage sees 4s sequences of length n/4, and after the
    last stage the transform lies in natural order. */
// The butterflies of one p for all s sequences. Each quarter of the input and output gets its
// own restrict-qualified pointer: with offsets into one array the compiler cannot vectorise.
inline __attribute__ ((always_inline)) void
radix4Run (const double* __restrict ar, const double* __restrict ai, const double* __restrict br,
           const double* __restrict bi, const double* __restrict cr, const double* __restrict ci,
           const double* __restrict dr, const double* __restrict di, double* __restrict y0r, double* __restrict y0i,
           double* __restrict y1r, double* __restrict y1i, double* __restrict y2r, double* __restrict y2i,
           double* __restrict y3r, double* __restrict y3i, double w1r, double w1i, double w2r, double w2i, double w3r,
           double w3i, size_t s)
{
    for (size_t q = 0; q < s; ++q)
    {
        const double apcR = ar[q] + cr[q], apcI = ai[q] + ci[q];
        const double amcR = ar[q] - cr[q], amcI = ai[q] - ci[q];
        const double bpdR = br[q] + dr[q], bpdI = bi[q] + di[q];
        const double bmdR = br[q] - dr[q], bmdI = bi[q] - di[q];
        const double u1r = amcR - bmdI, u1i = amcI + bmdR;
        const double u2r = apcR - bpdR, u2i = apcI - bpdI;
        const double u3r = amcR + bmdI, u3i = amcI - bmdR;
        y0r[q] = apcR + bpdR;
        y0i[q] = apcI + bpdI;
        y1r[q] = u1r * w1r - u1i * w1i;
        y1i[q] = u1r * w1i + u1i * w1r;
        y2r[q] = u2r * w2r - u2i * w2i;
        y2i[q] = u2r * w2i + u2i * w2r;
        y3r[q] = u3r * w3r - u3i * w3i;
        y3i[q] = u3r * w3i + u3i * w3r;
    }
}

// The first stage (s = 1) runs along p instead: its sequences are single elements.
inline __attribute__ ((always_inline)) void radix4FirstStage (const double* __restrict xr, const double* __restrict xi,
                                                              double* __restrict yr, double* __restrict yi,
                                                              const double* __restrict tw, size_t n)
{
    const size_t quarter = n / 4;
    const double* w1r = tw;
    const double* w1i = tw + quarter;
    const double* w2r = tw + 2 * quarter;
    const double* w2i = tw + 3 * quarter;
    const double* w3r = tw + 4 * quarter;
    const double* w3i = tw + 5 * quarter;
    for (size_t p = 0; p < quarter; ++p)
    {
        const double apcR = xr[p] + xr[p + 2 * quarter], apcI = xi[p] + xi[p + 2 * quarter];
        const double amcR = xr[p] - xr[p + 2 * quarter], amcI = xi[p] - xi[p + 2 * quarter];
        const double bpdR = xr[p + quarter] + xr[p + 3 * quarter], bpdI = xi[p + quarter] + xi[p + 3 * quarter];
        const double bmdR = xr[p + quarter] - xr[p + 3 * quarter], bmdI = xi[p + quarter] - xi[p + 3 * quarter];
        const double u1r = amcR - bmdI, u1i = amcI + bmdR;
        const double u2r = apcR - bpdR, u2i = apcI - bpdI;
        const double u3r = amcR + bmdI, u3i = amcI - bmdR;
        yr[4 * p] = apcR + bpdR;
        yi[4 * p] = apcI + bpdI;
        yr[4 * p + 1] = u1r * w1r[p] - u1i * w1i[p];
        yi[4 * p + 1] = u1r * w1i[p] + u1i * w1r[p];
        yr[4 * p + 2] = u2r * w2r[p] - u2i * w2i[p];
        yi[4 * p + 2] = u2r * w2i[p] + u2i * w2r[p];
        yr[4 * p + 3] = u3r * w3r[p] - u3i * w3i[p];
        yi[4 * p + 3] = u3r * w3i[p] + u3i * w3r[p];
    }
}

NIMBREL_VECTOR_CLONES
void radix4Stage (const double* xr, const double* xi, double* yr, double* yi, const double* tw, size_t n, size_t s)
{
    if (s == 1)
    {
        radix4FirstStage (xr, xi, yr, yi, tw, n);
        return;
    }
    const size_t quarter = n / 4;
    const double* w1r = tw;
    const double* w1i = tw + quarter;
    const double* w2r = tw + 2 * quarter;
    const double* w2i = tw + 3 * quarter;
    const double* w3r = tw + 4 * quarter;
    const double* w3i = tw + 5 * quarter;
    const size_t step = s * quarter;
    for (size_t p = 0; p < quarter; ++p)
    {
        const double* ar = xr + s * p;
        const double* ai = xi + s * p;
        double* outR = yr + 4 * s * p;
        double* outI = yi + 4 * s * p;
        radix4Run (ar, ai, ar + step, ai + step, ar + 2 * step, ai + 2 * step, ar + 3 * step, ai + 3 * step, outR, outI,
                   outR + s, outI + s, outR + 2 * s, outI + 2 * s, outR + 3 * s, outI + 3 * s, w1r[p], w1i[p], w2r[p],
                   w2i[p], w3r[p], w3i[p], s);
    }
}

// The last stage when log2 m is odd: s sequences of length 2, no twiddles.
NIMBREL_VECTOR_CLONES
void radix2Stage (const double* __restrict xr, const double* __restrict xi, double* __restrict yr,
                  double* __restrict yi, size_t s)
{
    for (size_t q = 0; q < s; ++q)
    {
        yr[q] = xr[q] + xr[q + s];
        yi[q] = xi[q] + xi[q + s];
        yr[q + s] = xr[q] - xr[q + s];
        yi[q + s] = xi[q] - xi[q + s];
    }
}

// Samples to complex points: z[j] = x[2j] + i·x[2j+1], widened to double.
NIMBREL_VECTOR_CLONES
void deinterleave (const float* __restrict x, double* __restrict re, double* __restrict im, size_t m)
{
    for (size_t j = 0; j < m; ++j)
    {
        re[j] = x[2 * j];
        im[j] = x[2 * j + 1];
    }
}

// Complex points back to scaled float samples.
NIMBREL_VECTOR_CLONES
void interleave (const double* __restrict re, const double* __restrict im, double scale, float* __restrict x, size_t m)
{
    for (size_t j = 0; j < m; ++j)
    {
        x[2 * j] = static_cast<float> (re[j] * scale);
        x[2 * j + 1] = static_cast<float> (im[j] * scale);
    }
}
} // namespace

namespace
{
std::shared_ptr<const StockhamFFT::Tables> buildTables (size_t newSize)
{
    auto tables = std::make_shared<StockhamFFT::Tables>();
    auto& w = tables->w;
    size_t stride = 1;
    for (size_t n = newSize / 2; n >= 2; n /= 4, stride *= 4)
    {
        if (n == 2)
        {
            tables->stages.push_back ({n, stride, 0, true});
            break;
        }
        const size_t quarter = n / 4;
        const size_t base = w.size();
        tables->stages.push_back ({n, stride, base, false});
        w.resize (base + 6 * quarter);
        for (size_t p = 0; p < quarter; ++p)
            for (size_t r = 1; r <= 3; ++r)
            {
                const double angle = 2.0 * M_PI * static_cast<double> (r * p) / static_cast<double> (n);
                w[base + (2 * r - 2) * quarter + p] = std::cos (angle);
                w[base + (2 * r - 1) * quarter + p] = std::sin (angle);
            }
    }
    tables->splitTable = w.size();
    w.resize (tables->splitTable + newSize / 4 + 1);
    for (size_t j = 0; j <= newSize / 4; ++j)
        w[tables->splitTable + j] = std::cos (2.0 * M_PI * static_cast<double> (j) / static_cast<double> (newSize));
    return tables;
}

// Many convolvers of one size in one process: their tables are computed and held once.
std::shared_ptr<const StockhamFFT::Tables> sharedTables (size_t newSize)
{
    static std::mutex lock;
    static std::map<size_t, std::weak_ptr<const StockhamFFT::Tables>> cache;
    std::lock_guard<std::mutex> hold (lock);
    auto& entry = cache[newSize];
    auto tables = entry.lock();
    if (tables == nullptr)
        entry = tables = buildTables (newSize);
    return tables;
}
} // namespace

void StockhamFFT::init (size_t newSize, double* sharedScratch, double* sharedState)
{
    if (sharedScratch == nullptr)
        sharedState = nullptr;
    if (newSize == size && (sharedScratch == nullptr ? scratch == ownScratch.data() : scratch == sharedScratch) &&
        (sharedState == nullptr ? state == ownState.data() : state == sharedState))
        return;

    size = newSize;
    tables = newSize == 0 ? nullptr : sharedTables (newSize);
    w = tables != nullptr ? tables->w.data() : nullptr;
    if (sharedState != nullptr || newSize == 0)
        std::vector<double>().swap (ownState); // frees it, which assigning {} would not
    else
        ownState.assign (newSize, 0.0);
    state = sharedState != nullptr ? sharedState : ownState.data();
    if (sharedScratch != nullptr || newSize == 0)
        std::vector<double>().swap (ownScratch);
    else
        ownScratch.assign (newSize, 0.0);
    scratch = sharedScratch != nullptr ? sharedScratch : ownScratch.data();
}

// One stage of the complex transform: an even one reads the state and writes the scratch, an
// odd one the other way round. With `inverse` the real and imaginary arrays are exchanged, which
// turns the positive exponent into the negative one.
void StockhamFFT::runStage (size_t index, bool inverse)
{
    const size_t m = size / 2;
    double* a[2] = {state, state + m};
    double* b[2] = {scratch, scratch + m};
    double** from = (index % 2 == 0) ? a : b;
    double** to = (index % 2 == 0) ? b : a;
    const size_t r = inverse ? 1 : 0;
    const auto& stage = tables->stages[index];
    if (stage.radix2)
        radix2Stage (from[r], from[1 - r], to[r], to[1 - r], stage.stride);
    else
        radix4Stage (from[r], from[1 - r], to[r], to[1 - r], w + stage.twiddles, stage.length, stage.stride);
}

// Split step, forward: Z (natural order) to the facade's spectrum, re = R, im = −I.
NIMBREL_VECTOR_CLONES
void StockhamFFT::rftfsub (const double* __restrict zr, const double* __restrict zi, float* __restrict outRe,
                           float* __restrict outIm) const
{
    const size_t m = size / 2;
    const double* c = w + tables->splitTable;
    const size_t nc = size / 4;

    outRe[0] = static_cast<float> (zr[0] + zi[0]);
    outRe[m] = static_cast<float> (zr[0] - zi[0]);
    outIm[0] = 0.0f;
    outIm[m] = 0.0f;
    if (m >= 2)
    {
        outRe[m / 2] = static_cast<float> (zr[m / 2]);
        outIm[m / 2] = static_cast<float> (-zi[m / 2]);
    }
    for (size_t k = 1; k < m / 2; ++k)
    {
        const size_t j = m - k;
        const double er = 0.5 * (zr[k] + zr[j]), ei = 0.5 * (zi[k] - zi[j]);
        const double dr = 0.5 * (zr[k] - zr[j]), di = 0.5 * (zi[k] + zi[j]);
        const double orr = di, oi = -dr; // O = d / i
        const double wr = c[k], wi = c[nc - k];
        const double wor = wr * orr - wi * oi, woi = wr * oi + wi * orr;
        outRe[k] = static_cast<float> (er + wor);
        outIm[k] = static_cast<float> (-(ei + woi));
        outRe[j] = static_cast<float> (er - wor);
        outIm[j] = static_cast<float> (ei - woi);
    }
}

// Split step, inverse: the facade's spectrum to Z in natural order.
NIMBREL_VECTOR_CLONES
void StockhamFFT::rftbsub (const float* __restrict inRe, const float* __restrict inIm, double* __restrict zr,
                           double* __restrict zi) const
{
    const size_t m = size / 2;
    const double* c = w + tables->splitTable;
    const size_t nc = size / 4;

    const double y0 = inRe[0], ym = inRe[m];
    zr[0] = 0.5 * (y0 + ym);
    zi[0] = 0.5 * (y0 - ym);
    if (m >= 2)
    {
        zr[m / 2] = inRe[m / 2];
        zi[m / 2] = -static_cast<double> (inIm[m / 2]);
    }
    for (size_t k = 1; k < m / 2; ++k)
    {
        const size_t j = m - k;
        const double ykr = inRe[k], yki = -static_cast<double> (inIm[k]);
        const double yjr = inRe[j], yji = static_cast<double> (inIm[j]); // conj Y[m−k]
        const double er = 0.5 * (ykr + yjr), ei = 0.5 * (yki + yji);
        const double vr = 0.5 * (ykr - yjr), vi = 0.5 * (yki - yji); // W·O
        const double wr = c[k], wi = c[nc - k];
        const double orr = wr * vr + wi * vi, oi = wr * vi - wi * vr; // conj W · (W·O)
        zr[k] = er - oi;                                              // Z[k] = E + i·O
        zi[k] = ei + orr;
        zr[j] = er + oi; // Z[m−k] = conj E + i·conj O
        zi[j] = orr - ei;
    }
}

/*  Piece 0 brings the input into the state; every later piece runs two stages, so that between
    pieces the transform lies in the state and the scratch is free; the last piece also ends the
    transform, from wherever its last stage left the points. */
size_t StockhamFFT::pieceCount() const
{
    return size == 0 ? 0 : 1 + std::max<size_t> (1, (tables->stages.size() + 1) / 2);
}

const double* StockhamFFT::runStagesOfPiece (size_t piece, bool inverse)
{
    const size_t stages = tables->stages.size();
    for (size_t index = 2 * (piece - 1); index < std::min (2 * piece, stages); ++index)
        runStage (index, inverse);
    return stages % 2 == 0 ? state : scratch;
}

void StockhamFFT::fftPiece (size_t piece, const float* data, float* re, float* im)
{
    const size_t m = size / 2;
    if (piece == 0)
    {
        deinterleave (data, state, state + m, m);
        return;
    }
    const double* result = runStagesOfPiece (piece, false);
    if (piece + 1 == pieceCount())
        rftfsub (result, result + m, re, im);
}

void StockhamFFT::ifftPiece (size_t piece, float* data, const float* re, const float* im)
{
    const size_t m = size / 2;
    if (piece == 0)
    {
        rftbsub (re, im, state, state + m);
        return;
    }
    const double* result = runStagesOfPiece (piece, true);
    if (piece + 1 == pieceCount())
        interleave (result, result + m, 2.0 / static_cast<double> (size), data, m);
}

void StockhamFFT::fft (const float* data, float* re, float* im)
{
    for (size_t piece = 0; piece < pieceCount(); ++piece)
        fftPiece (piece, data, re, im);
}

void StockhamFFT::ifft (float* data, const float* re, const float* im)
{
    for (size_t piece = 0; piece < pieceCount(); ++piece)
        ifftPiece (piece, data, re, im);
}

} // namespace audiofft
