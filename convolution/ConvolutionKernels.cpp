#include "ConvolutionKernels.h"
#include "VectorClones.h"

#include <algorithm>
#include <cstring>

namespace fftconvolver
{
bool SSEEnabled()
{
#if defined(__SSE__) || defined(__aarch64__)
    return true;
#else
    return false;
#endif
}

// Plain loops over restrict pointers: the compiler turns them into packed arithmetic.
NIMBREL_VECTOR_CLONES
void Sum (float* result, const float* a, const float* b, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        result[i] = a[i] + b[i];
}

NIMBREL_VECTOR_CLONES
void ComplexMultiplyAccumulate (float* __restrict re, float* __restrict im, const float* __restrict reA,
                                const float* __restrict imA, const float* __restrict reB, const float* __restrict imB,
                                size_t len)
{
    for (size_t i = 0; i < len; ++i)
    {
        re[i] += reA[i] * reB[i] - imA[i] * imB[i];
        im[i] += reA[i] * imB[i] + imA[i] * reB[i];
    }
}

void ComplexMultiplyAccumulate (SplitComplex& result, const SplitComplex& a, const SplitComplex& b)
{
    ComplexMultiplyAccumulate (result.re(), result.im(), a.re(), a.im(), b.re(), b.im(), result.size());
}

namespace
{
// Sixteen floats: one AVX-512 register, two AVX2 or four SSE registers, depending on the clone.
using Vec = float __attribute__ ((vector_size (64)));
constexpr size_t vecLen = 16;

// Vectors travel by reference: returned or passed by value, a 64-byte vector would need an ABI
// that the baseline clone does not have.
inline void load (Vec& v, const float* p)
{
    std::memcpy (&v, p, sizeof (v));
}

inline void store (float* p, const Vec& v)
{
    std::memcpy (p, &v, sizeof (v));
}

// re += x · y and im likewise for the 16 bins at `offset`, with y already loaded.
inline void accumulateProduct (Vec& re, Vec& im, const float* xRe, const float* xIm, const Vec& yr, const Vec& yi,
                               size_t offset)
{
    Vec xr, xi;
    load (xr, xRe + offset);
    load (xi, xIm + offset);
    re += xr * yr - xi * yi;
    im += xr * yi + xi * yr;
}

// The same with y given by its parts.
inline void accumulateProduct (Vec& re, Vec& im, const float* xRe, const float* xIm, const float* yRe, const float* yIm,
                               size_t offset)
{
    Vec yr, yi;
    load (yr, yRe + offset);
    load (yi, yIm + offset);
    accumulateProduct (re, im, xRe, xIm, yr, yi, offset);
}

// For two x sharing one y, which is loaded once.
inline void accumulateProductPair (Vec& re1, Vec& im1, Vec& re2, Vec& im2, const float* x1Re, const float* x1Im,
                                   const float* x2Re, const float* x2Im, const float* yRe, const float* yIm,
                                   size_t offset)
{
    Vec yr, yi;
    load (yr, yRe + offset);
    load (yi, yIm + offset);
    accumulateProduct (re1, im1, x1Re, x1Im, yr, yi, offset);
    accumulateProduct (re2, im2, x2Re, x2Im, yr, yi, offset);
}

} // namespace

/*  Per bin the sum runs over the pairs in order, exactly as repeated ComplexMultiplyAccumulate
    calls would, but the running sums stay in registers: 32 bins at a time (two independent
    chains per part hide the latency of the additions). The bins past the last whole vector
    (the Nyquist bin, typically) ride along in the first block's loop, so their scalar chain
    overlaps with vector work instead of running alone. */
NIMBREL_VECTOR_CLONES
void ComplexMultiplyAccumulateSeries (float* __restrict re, float* __restrict im, const float* const* a,
                                      const float* const* b, size_t imOffset, size_t count, size_t len)
{
    const size_t full = len / vecLen * vecLen;
    const size_t tailBins = len - full;
    float tailR[vecLen], tailI[vecLen];
    for (size_t t = 0; t < tailBins; ++t)
    {
        tailR[t] = re[full + t];
        tailI[t] = im[full + t];
    }

    for (size_t k = 0; k < full || (k == 0 && tailBins > 0);)
    {
        const bool withTail = k == 0 && tailBins > 0;
        const size_t vectors = std::min<size_t> (2, (full - k) / vecLen);
        Vec r0{}, i0{}, r1{}, i1{};
        if (vectors > 0)
        {
            load (r0, re + k);
            load (i0, im + k);
        }
        if (vectors > 1)
        {
            load (r1, re + k + vecLen);
            load (i1, im + k + vecLen);
        }
        for (size_t p = 0; p < count; ++p)
        {
            const float* ar = a[p];
            const float* ai = ar + imOffset;
            const float* br = b[p];
            const float* bi = br + imOffset;
            if (vectors > 0)
                accumulateProduct (r0, i0, ar, ai, br, bi, k);
            if (vectors > 1)
                accumulateProduct (r1, i1, ar, ai, br, bi, k + vecLen);
            if (withTail)
                for (size_t t = 0; t < tailBins; ++t)
                {
                    const size_t j = full + t;
                    tailR[t] += ar[j] * br[j] - ai[j] * bi[j];
                    tailI[t] += ar[j] * bi[j] + ai[j] * br[j];
                }
        }
        if (vectors > 0)
        {
            store (re + k, r0);
            store (im + k, i0);
        }
        if (vectors > 1)
        {
            store (re + k + vecLen, r1);
            store (im + k + vecLen, i1);
        }
        k += std::max<size_t> (vectors, 1) * vecLen;
    }

    for (size_t t = 0; t < tailBins; ++t)
    {
        re[full + t] = tailR[t];
        im[full + t] = tailI[t];
    }
}

/*  As the single series, but 16 bins at a time: the two results give the two independent chains
    per part. */
NIMBREL_VECTOR_CLONES
void ComplexMultiplyAccumulateSeriesPair (float* __restrict re1, float* __restrict im1, float* __restrict re2,
                                          float* __restrict im2, const float* const* a1, const float* const* a2,
                                          const float* const* b, size_t imOffset, size_t count, size_t len)
{
    const size_t full = len / vecLen * vecLen;
    const size_t tailBins = len - full;
    float tail[4][vecLen];
    float* const results[4] = {re1, im1, re2, im2};
    for (size_t part = 0; part < 4; ++part)
        for (size_t t = 0; t < tailBins; ++t)
            tail[part][t] = results[part][full + t];

    for (size_t k = 0; k < full || (k == 0 && tailBins > 0); k += vecLen)
    {
        const bool withTail = k == 0 && tailBins > 0;
        const bool vector = k < full;
        Vec r1{}, i1{}, r2{}, i2{};
        if (vector)
        {
            load (r1, re1 + k);
            load (i1, im1 + k);
            load (r2, re2 + k);
            load (i2, im2 + k);
        }
        for (size_t p = 0; p < count; ++p)
        {
            const float* br = b[p];
            const float* bi = br + imOffset;
            const float* ar1 = a1[p];
            const float* ar2 = a2[p];
            if (vector)
                accumulateProductPair (r1, i1, r2, i2, ar1, ar1 + imOffset, ar2, ar2 + imOffset, br, bi, k);
            if (withTail)
                for (size_t t = 0; t < tailBins; ++t)
                {
                    const size_t j = full + t;
                    const float* ai1 = ar1 + imOffset;
                    const float* ai2 = ar2 + imOffset;
                    tail[0][t] += ar1[j] * br[j] - ai1[j] * bi[j];
                    tail[1][t] += ar1[j] * bi[j] + ai1[j] * br[j];
                    tail[2][t] += ar2[j] * br[j] - ai2[j] * bi[j];
                    tail[3][t] += ar2[j] * bi[j] + ai2[j] * br[j];
                }
        }
        if (vector)
        {
            store (re1 + k, r1);
            store (im1 + k, i1);
            store (re2 + k, r2);
            store (im2 + k, i2);
        }
    }

    for (size_t part = 0; part < 4; ++part)
        for (size_t t = 0; t < tailBins; ++t)
            results[part][full + t] = tail[part][t];
}

} // namespace fftconvolver
