#pragma once

#include <cstddef>

/*  The loops of AudioFFT, written with explicit four-double vectors. Complex points are held
    in blocks of four: block b carries the real parts of points 4b … 4b + 3, then their imaginary
    parts, so that one cache line holds both halves of four points and every loop moves whole
    vectors. A buffer of m points therefore holds 2m doubles. */
namespace audiofft::stockham
{
/** The fused first two stages need m ≥ 64 points. They pay up to 1024 points in blocks and up to
    4096 from samples (which also saves widening them in a pass of their own): beyond, their 16
    input streams lie at multiples of 4 KiB and share one set of the cache. */
constexpr size_t minRadix16Points = 64;
constexpr size_t maxRadix16Points = 1024;
constexpr size_t maxRadix16PointsFromSamples = 4096;

/** Whether a stage takes its twiddles in blocks of four p (the first two stages, which run along
    p) rather than six values per p. */
constexpr bool twiddlesInBlocks (size_t stride, size_t quarter)
{
    return stride == 1 || (stride == 4 && quarter >= 4);
}

/** The first radix-4 stage of the self-sorting transform (one sequence of all m points), with
    twiddles in groups of four p: W^p, W^2p, W^3p as real then imaginary vectors. m ≥ 16. */
void firstRadix4Stage (const double* x, double* y, const double* twiddles, size_t m);

/** The same reading samples, z[j] = x[2j] + i·x[2j+1], widened to double. */
void firstRadix4StageFromSamples (const float* x, double* y, const double* twiddles, size_t m);

/** The first two radix-4 stages in one pass, their twiddles in blocks of four p; m ≥ 64. */
void firstRadix16Stage (const double* x, double* y, const double* first, const double* second, size_t m);
void firstRadix16StageFromSamples (const float* x, double* y, const double* first, const double* second, size_t m);

/** A later radix-4 stage: s ≥ 4 interleaved sequences of length n; twiddles six per p, or in
    blocks of four p where twiddlesInBlocks says so. */
void radix4Stage (const double* x, double* y, const double* twiddles, size_t n, size_t s);

/** The radix-2 stage that ends the transform when log2 m is odd, in place. */
void radix2StageInPlace (double* x, size_t m);

/** The last stage of the inverse, radix 4 (log2 m even) or 2: writes the points as scaled
    samples, x[2j] + i·x[2j+1] = scale · z[j] with z's real and imaginary parts exchanged (the
    inverse runs the forward transform on exchanged parts). */
void lastRadix4StageToSwappedSamples (const double* x, double scale, float* samples, size_t m);
void radix2StageToSwappedSamples (const double* x, double scale, float* samples, size_t m);

/** Split step, forward: the complex transform Z of m points to the half spectrum (re = R,
    im = −I), m + 1 bins; cosines and sines of 2πk/2m for k < m/2. m ≥ 8. */
void splitForward (const double* z, const double* cosines, const double* sines, float* re, float* im, size_t m);

/** Split step, inverse: the half spectrum to Z with its parts exchanged. m ≥ 8. */
void splitInverse (const float* re, const float* im, const double* cosines, const double* sines, double* z, size_t m);

} // namespace audiofft::stockham
