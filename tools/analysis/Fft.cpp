/*
 * Precomputes, for one power-of-two size, a bit-reversal permutation and the twiddle factors for
 * half a circle. transform then reorders the data by that permutation and runs log2(n) in-place
 * butterfly passes, conjugating each twiddle for the inverse and never dividing by n.
 */
#include "Fft.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace nimbrel::analysis
{
Fft::Fft (size_t size) : n (size), bitReversed (size), twiddles (size / 2)
{
    if (n < 2 || (n & (n - 1)) != 0)
        throw std::invalid_argument ("Fft size must be a power of two");

    // Leaves bits at log2(n); for n = 8 it is 3, so index 1 (binary 001) maps to 4 (binary 100).
    int bits = 0;
    while (((size_t)1 << bits) < n)
        ++bits;
    for (size_t i = 0; i < n; ++i)
    {
        size_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        bitReversed[i] = r;
    }
    for (size_t k = 0; k < n / 2; ++k)
    {
        const double angle = -2.0 * 3.14159265358979323846 * (double)k / (double)n;
        twiddles[k] = {std::cos (angle), std::sin (angle)};
    }
}

void Fft::transform (std::complex<double>* data, bool inverse) const
{
    // Swapping only when i is the smaller index of its pair keeps each pair from being swapped
    // back.
    for (size_t i = 0; i < n; ++i)
        if (i < bitReversed[i])
            std::swap (data[i], data[bitReversed[i]]);

    for (size_t half = 1; half < n; half *= 2)
    {
        const size_t stride = n / (2 * half);
        for (size_t start = 0; start < n; start += 2 * half)
            for (size_t k = 0; k < half; ++k)
            {
                auto w = twiddles[k * stride];
                if (inverse)
                    w = std::conj (w);
                const auto a = data[start + k];
                const auto b = data[start + k + half] * w;
                data[start + k] = a + b;
                data[start + k + half] = a - b;
            }
    }
}

} // namespace nimbrel::analysis
