/*
 * Measures the decay of impulse responses. octaveBand filters a response into one band,
 * energyDecayCurve turns that signal into a backward-summed energy curve in dB, and decayTime fits
 * a line to part of that curve. bandDecayTime and bandEarlyDecayTime chain all three steps and
 * differ only in the fitted dB range. echoDensity works directly on the raw response.
 */
#include "DecayMeasurement.h"

#include <algorithm>
#include <cmath>

namespace nimbrel::test
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** Band-pass biquad with 0 dB at the centre, transposed direct form II. */
struct BandPass
{
    // w is the centre in radians per sample, e.g. 1 kHz at 48 kHz gives about 0.131. Every
    // coefficient is divided by a0, and b1 is zero, so it is left out.
    BandPass (double sampleRate, double centre, double q)
    {
        const double w = 2.0 * pi * centre / sampleRate;
        const double alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double process (double x)
    {
        // Transposed direct form II needs only the two state values, updated after the output is
        // formed.
        const double y = b0 * x + s1;
        s1 = -a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    double b0, b2, a1, a2, s1 = 0.0, s2 = 0.0;
};
} // namespace

std::vector<double> DecayMeasurement::octaveBand (const float* response, size_t length, double sampleRate,
                                                  double centreHz)
{
    BandPass first (sampleRate, centreHz, std::sqrt (2.0));
    BandPass second (sampleRate, centreHz, std::sqrt (2.0));
    std::vector<double> y (length);
    // Reading from the end feeds the filters the reversed response, while writing each output to
    // the same index leaves y in the original time order without a second reversal.
    for (size_t i = 0; i < length; ++i)
        y[length - 1 - i] = second.process (first.process (response[length - 1 - i]));
    return y;
}

std::vector<double> DecayMeasurement::energyDecayCurve (const std::vector<double>& x)
{
    std::vector<double> edc (x.size());
    double sum = 0.0;
    // Counting i-- > 0 runs i from size - 1 down to 0 without unsigned wrap, so edc[i] holds the
    // energy from i to the end and never grows as i increases.
    for (size_t i = x.size(); i-- > 0;)
    {
        sum += x[i] * x[i];
        edc[i] = sum;
    }
    const double total = edc.empty() ? 1.0 : edc[0];
    for (auto& e : edc)
        e = 10.0 * std::log10 (std::max (e / total, 1e-300));
    return edc;
}

double DecayMeasurement::decayTime (const std::vector<double>& edcDb, double sampleRate, double startDb, double endDb)
{
    double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
    for (size_t i = 0; i < edcDb.size(); ++i)
    {
        const double y = edcDb[i];
        // Because the curve never rises, skipping above startDb and stopping at the first point
        // below endDb fits one contiguous run.
        if (y > startDb)
            continue;
        if (y < endDb)
            break;
        const double t = (double)i / sampleRate;
        n += 1;
        st += t;
        sy += y;
        stt += t * t;
        sty += t * y;
    }
    // The least-squares slope (n Σty − Σt Σy) / (n Σt² − (Σt)²). A curve falling 30 dB over 0.5 s
    // gives −60 dB/s, and so 1 s.
    const double slope = (n * sty - st * sy) / (n * stt - st * st); // dB per second
    return -60.0 / slope;
}

double DecayMeasurement::bandDecayTime (const float* response, size_t length, double sampleRate, double centreHz)
{
    return decayTime (energyDecayCurve (octaveBand (response, length, sampleRate, centreHz)), sampleRate, -5.0, -35.0);
}

double DecayMeasurement::bandEarlyDecayTime (const float* response, size_t length, double sampleRate, double centreHz)
{
    return decayTime (energyDecayCurve (octaveBand (response, length, sampleRate, centreHz)), sampleRate, 0.0, -10.0);
}

std::vector<double> DecayMeasurement::echoDensity (const float* response, size_t length, double sampleRate)
{
    // At 48 kHz, half is 480 (a 961-sample window) and step is 48.
    const auto half = (size_t)(0.010 * sampleRate);
    const auto step = (size_t)(0.001 * sampleRate);
    // About 0.317, the share of Gaussian samples beyond one standard deviation.
    const double gaussianShare = std::erfc (1.0 / std::sqrt (2.0));
    std::vector<double> weights (2 * half + 1);
    for (size_t k = 0; k < weights.size(); ++k)
        weights[k] = 0.5 - 0.5 * std::cos (2.0 * pi * (double)(k + 1) / (double)(weights.size() + 1));

    // Windows reaching past either end only count the samples that exist.
    std::vector<double> density;
    for (size_t centre = 0; centre < length; centre += step)
    {
        // Clips the window to existing samples: with centre 100 and half 480, first is 380, whose
        // sample is response[0].
        const size_t first = centre >= half ? 0 : half - centre;
        const size_t last = std::min (weights.size(), length + half - centre);
        double energy = 0.0, weightSum = 0.0;
        for (size_t k = first; k < last; ++k)
        {
            const double x = response[centre + k - half];
            energy += weights[k] * x * x;
            weightSum += weights[k];
        }
        // A weighted RMS about zero, not about the mean.
        const double sigma = std::sqrt (energy / weightSum);
        double outside = 0.0;
        for (size_t k = first; k < last; ++k)
            outside += std::abs (response[centre + k - half]) > sigma ? weights[k] : 0.0;
        density.push_back (outside / weightSum / gaussianShare);
    }
    return density;
}

} // namespace nimbrel::test
