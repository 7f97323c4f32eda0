/*
 * Imposes a frequency-dependent exponential decay by weighted overlap-add. The constructor samples
 * sigma once per FFT bin. apply then windows the input into 2048-sample frames, scales each bin by
 * e^{-sigma t} at the frame's centre time, transforms back, and overlap-adds with the same window.
 */
#include "DecayShaper.h"

#include "Fft.h"

#include <cmath>
#include <complex>

namespace nimbrel::irgen
{
DecayShaper::DecayShaper (int sampleRate, std::function<double (double)> sigmaOfFrequency) :
    rate (sampleRate), frameSize (2048), sigmaPerBin ((size_t)frameSize / 2 + 1)
{
    // Bin k sits at k * rate / 2048 Hz; the 1025 bins run from DC to Nyquist.
    for (size_t k = 0; k < sigmaPerBin.size(); ++k)
        sigmaPerBin[k] = sigmaOfFrequency ((double)k * rate / frameSize);
}

std::vector<double> DecayShaper::apply (const std::vector<double>& input, size_t length) const
{
    const int N = frameSize;
    const int hop = N / 4;
    const analysis::Fft fft ((size_t)N);

    std::vector<double> window ((size_t)N);
    for (int n = 0; n < N; ++n)
        window[(size_t)n] = std::sin (3.14159265358979323846 * n / N); // sqrt of a periodic Hann

    // sqrt-Hann analysis times sqrt-Hann synthesis sums to 2 at a quarter-frame hop.
    const double overlapGain = 2.0 * N;
    std::vector<double> output (length, 0.0);
    std::vector<std::complex<double>> frame ((size_t)N);
    const long long total = (long long)length;

    // The first frame starts N - hop samples before zero, so sample 0 already lies under four
    // frames, like every later sample.
    for (long long start = -(N - hop); start < total; start += hop)
    {
        for (int n = 0; n < N; ++n)
        {
            const long long i = start + n;
            const double x = i >= 0 && i < total && (size_t)i < input.size() ? input[(size_t)i] : 0.0;
            frame[(size_t)n] = x * window[(size_t)n];
        }
        fft.forward (frame.data());

        // Early frames have a negative centre time, so g is slightly above 1 there. For sigma =
        // 6.9 /s and a centre at 0.5 s, g = e^-3.45, about 0.032 or -30 dB.
        const double centre = (double)(start + N / 2) / rate;
        for (int k = 0; k <= N / 2; ++k)
        {
            const double g = std::exp (-sigmaPerBin[(size_t)k] * centre);
            frame[(size_t)k] *= g;
            // Mirroring the gain keeps the spectrum conjugate-symmetric so the inverse stays real;
            // DC and Nyquist have no partner bin.
            if (k != 0 && k != N / 2)
                frame[(size_t)(N - k)] *= g;
        }
        fft.inverse (frame.data());

        for (int n = 0; n < N; ++n)
        {
            const long long i = start + n;
            if (i >= 0 && i < total)
                output[(size_t)i] += frame[(size_t)n].real() * window[(size_t)n] / overlapGain;
        }
    }
    return output;
}

} // namespace nimbrel::irgen
