#pragma once

#include "SplitComplex.h"

#include <cstddef>

namespace fftconvolver
{
/** True when the kernels below run on vector instructions (SSE or wider). */
bool SSEEnabled();

/** result[i] = a[i] + b[i]; result may alias a or b. Allocates nothing. */
void Sum (float* result, const float* a, const float* b, size_t len);

/** result += a · b, element-wise complex product over len bins; result must not alias the
    operands. Allocates nothing. */
void ComplexMultiplyAccumulate (float* re, float* im, const float* reA, const float* imA, const float* reB,
                                const float* imB, size_t len);

/** result += a · b over result.size() bins (all three have that size). */
void ComplexMultiplyAccumulate (SplitComplex& result, const SplitComplex& a, const SplitComplex& b);

/** result += a[0]·b[0] + a[1]·b[1] + … over `count` pairs of spectra, each given by its real
    array, its imaginary array following imOffset floats later. Per bin the products are added one
    after another in the order given, so the floats equal those of `count` calls of
    ComplexMultiplyAccumulate; the sum is kept in registers instead of passing through memory
    after every pair. Allocates nothing. */
void ComplexMultiplyAccumulateSeries (float* re, float* im, const float* const* a, const float* const* b,
                                      size_t imOffset, size_t count, size_t len);

/** The series for two responses of one input: result1 += a1[0]·b[0] + …, result2 += a2[0]·b[0]
    + …, with the same floats as two calls of ComplexMultiplyAccumulateSeries; each input spectrum
    is read once for both. Allocates nothing. */
void ComplexMultiplyAccumulateSeriesPair (float* re1, float* im1, float* re2, float* im2, const float* const* a1,
                                          const float* const* a2, const float* const* b, size_t imOffset, size_t count,
                                          size_t len);

} // namespace fftconvolver
