#pragma once

#include "SplitComplex.h"

#include <cstddef>

namespace fftconvolver
{
/** True when the kernels below run on vector instructions (SSE or wider). */
bool SSEEnabled();

/** result[i] = a[i] + b[i]; result may alias a or b. Allocates nothing. */
void Sum (float* result, const float* a, const float* b, size_t len);

/** result += a · b, element-wise complex product over len bins; no aliasing between result and
    the operands. Allocates nothing. */
void ComplexMultiplyAccumulate (float* re, float* im, const float* reA, const float* imA, const float* reB,
                                const float* imB, size_t len);

/** result += a · b over result.size() bins (all three have that size). */
void ComplexMultiplyAccumulate (SplitComplex& result, const SplitComplex& a, const SplitComplex& b);

} // namespace fftconvolver
