/*
 * Computes every column's spectrum up front in the constructor, so decibels only reads from a
 * table stored column by column. Each column centres a Hann-windowed frame on an even step through
 * the samples, with zeros past either end of the signal. It runs one forward FFT per frame and
 * keeps bins 0 to fftSize/2 in dB, floored at -200 dB.
 */
#include "Spectrogram.h"

#include "Fft.h"

#include <cmath>
#include <complex>

namespace nimbrel::analysis
{
Spectrogram::Spectrogram (const float* samples, int numSamples, int size, int numColumns) :
    fftSize (size), columns (numColumns), levels ((size_t)numColumns * (size_t)(size / 2 + 1), -200.0f)
{
    std::vector<double> window ((size_t)fftSize);
    double windowSum = 0.0;
    for (int i = 0; i < fftSize; ++i)
        windowSum += window[(size_t)i] = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / fftSize);

    const Fft fft ((size_t)fftSize);
    std::vector<std::complex<double>> frame ((size_t)fftSize);
    for (int c = 0; c < columns; ++c)
    {
        // Column c is centred at (c + 0.5)/columns of the signal; with 1000 samples and 4 columns
        // the centres fall at 125, 375, 625 and 875.
        auto centre = (long)((c + 0.5) * numSamples / columns);
        for (int i = 0; i < fftSize; ++i)
        {
            auto index = centre - fftSize / 2 + i;
            auto x = index >= 0 && index < numSamples ? (double)samples[index] : 0.0;
            frame[(size_t)i] = x * window[(size_t)i];
        }
        fft.forward (frame.data());
        for (int k = 0; k <= fftSize / 2; ++k)
        {
            // A full-scale sine puts half its amplitude times the window sum into its bin.
            auto magnitude = 2.0 * std::abs (frame[(size_t)k]) / windowSum;
            levels[(size_t)c * (size_t)getNumBins() + (size_t)k] =
                (float)(20.0 * std::log10 (std::max (magnitude, 1.0e-10)));
        }
    }
}

float Spectrogram::decibels (int column, int bin) const noexcept
{
    return levels[(size_t)column * (size_t)getNumBins() + (size_t)bin];
}

} // namespace nimbrel::analysis
