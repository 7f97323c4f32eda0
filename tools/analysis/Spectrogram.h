#pragma once

#include <vector>

namespace nimbrel::analysis
{
/** Short-time magnitude spectrum of a mono signal, for pictures: `columns` Hann-windowed frames of
    `fftSize` samples (a power of two) centred at even steps over the signal. Levels in dB, where a
    full-scale sine reads about 0 dB. */
class Spectrogram
{
public:
    Spectrogram (const float* samples, int numSamples, int fftSize, int columns);

    int getNumColumns() const noexcept { return columns; }
    int getNumBins() const noexcept { return fftSize / 2 + 1; }
    /** Level of a bin (0 .. fftSize/2; bin k is k * rate / fftSize Hz) in a column, in dB. */
    float decibels (int column, int bin) const noexcept;

private:
    int fftSize, columns;
    std::vector<float> levels; // columns x bins
};

} // namespace nimbrel::analysis
