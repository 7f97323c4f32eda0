/*
 * Builds a grid of dB levels for pictures: numColumns frames, centred evenly across the samples,
 * each Hann-windowed and run through a radix-2 FFT. Each column keeps size/2+1 bins in one flat
 * array, stored column after column. The array is filled with -200 first, which is also the floor
 * each computed level is clamped to.
 */
#include "Spectrogram.h"

#include <cmath>
#include <complex>

namespace QVT::Cli
{
namespace
{
// In-place iterative radix-2 transform; the size is a power of two. Only for pictures, so
// it favours brevity over speed.
void transform (std::vector<std::complex<double>>& x)
{
    const auto n = x.size();
    // Bit-reversal permutation, where j tracks the reverse of i; for n = 8 and i = 1, j becomes 4.
    // The i < j test swaps each pair only once.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    // Butterfly stages of length 2, 4, up to n, with w stepping through powers of e^(-2πi/length).
    for (size_t length = 2; length <= n; length <<= 1)
    {
        auto step = std::polar (1.0, -2.0 * M_PI / (double)length);
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                auto a = x[start + k];
                auto b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
            }
        }
    }
}
} // namespace

Spectrogram::Spectrogram (const float* samples, int numSamples, int size, int numColumns) :
    fftSize (size), columns (numColumns), levels ((size_t)numColumns * (size_t)(size / 2 + 1), -200.0f)
{
    std::vector<double> window ((size_t)fftSize);
    double windowSum = 0.0;
    // Hann window; its sum is fftSize/2, which scales magnitudes back to amplitude below.
    for (int i = 0; i < fftSize; ++i)
        windowSum += window[(size_t)i] = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / fftSize);

    std::vector<std::complex<double>> frame ((size_t)fftSize);
    for (int c = 0; c < columns; ++c)
    {
        // With 1000 samples and 10 columns, column 0 is centred on sample 50; window positions
        // outside the samples are read as zero.
        auto centre = (long)((c + 0.5) * numSamples / columns);
        for (int i = 0; i < fftSize; ++i)
        {
            auto index = centre - fftSize / 2 + i;
            auto x = index >= 0 && index < numSamples ? (double)samples[index] : 0.0;
            frame[(size_t)i] = x * window[(size_t)i];
        }
        transform (frame);
        for (int k = 0; k <= fftSize / 2; ++k)
        {
            // A full-scale sine puts half its amplitude times the window sum into its bin.
            auto magnitude = 2.0 * std::abs (frame[(size_t)k]) / windowSum;
            // Taking the max with 1e-10 limits levels to -200 dB, matching the initial fill.
            levels[(size_t)c * (size_t)getNumBins() + (size_t)k] =
                (float)(20.0 * std::log10 (std::max (magnitude, 1.0e-10)));
        }
    }
}

float Spectrogram::decibels (int column, int bin) const noexcept
{
    // Requires column below the column count and bin at most fftSize/2, using the same layout as
    // the constructor.
    return levels[(size_t)column * (size_t)getNumBins() + (size_t)bin];
}

} // namespace QVT::Cli
