#include "ConvolutionKernels.h"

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

// Plain loops over restrict pointers: the compiler turns both into packed arithmetic.
void Sum (float* result, const float* a, const float* b, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        result[i] = a[i] + b[i];
}

void ComplexMultiplyAccumulate (float* __restrict re, float* __restrict im, const float* __restrict reA,
                                const float* __restrict imA, const float* __restrict reB,
                                const float* __restrict imB, size_t len)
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

} // namespace fftconvolver
