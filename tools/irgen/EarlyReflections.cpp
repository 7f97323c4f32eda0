#include "EarlyReflections.h"

#include "Fft.h"
#include "ModalSum.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace nimbrel::irgen
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int iterations = 100;
constexpr double startCrest = 2.7; // first guess of peak over local RMS at a channel's start

/** Amplitude envelope of a channel: a decay with time constant tau (seconds), faded by a half
    cosine over the last 40 % of the 100 ms. */
std::vector<double> envelope (size_t length, int rate, double tau)
{
    std::vector<double> e (length);
    const auto fadeStart = (size_t)(0.6 * (double)length);
    for (size_t i = 0; i < length; ++i)
    {
        double v = std::exp (-(double)i / rate / tau);
        if (i >= fadeStart)
            v *= 0.5 + 0.5 * std::cos (pi * (double)(i - fadeStart) / (double)(length - fadeStart));
        e[i] = v;
    }
    return e;
}

double sumOfSquares (const std::vector<double>& x)
{
    double s = 0.0;
    for (double v : x)
        s += v * v;
    return s;
}

/** The envelope whose channel, at the wanted peak and energy, has the chosen crest factor at its
    start: the more energy per peak a channel needs, the slower its envelope decays. */
std::vector<double> envelopeFor (size_t length, int rate, double crest, double peak, double energy)
{
    const double wanted = energy * crest * crest / (peak * peak); // sum of envelope^2
    double lo = 0.002, hi = 10.0;
    for (int i = 0; i < 60; ++i)
    {
        const double mid = std::sqrt (lo * hi);
        (sumOfSquares (envelope (length, rate, mid)) < wanted ? lo : hi) = mid;
    }
    return envelope (length, rate, hi);
}

/** Root mean square over a sliding 3 ms window, never zero. */
std::vector<double> localRms (const std::vector<double>& x, int rate)
{
    const auto half = (size_t)std::max (1, rate / 667);
    std::vector<double> prefix (x.size() + 1, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        prefix[i + 1] = prefix[i] + x[i] * x[i];
    std::vector<double> r (x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        const size_t lo = i >= half ? i - half : 0;
        const size_t hi = std::min (x.size(), i + half + 1);
        r[i] = std::sqrt ((prefix[hi] - prefix[lo]) / (double)(hi - lo)) + 1e-12;
    }
    return r;
}
} // namespace

EarlyReflections::EarlyReflections (const PlateModel& p, int sampleRate) : plate (p), rate (sampleRate) {}

std::vector<std::vector<double>> EarlyReflections::synthesise (size_t length, const double peak,
                                                               const double energy[2]) const
{
    std::vector<std::vector<double>> channels;
    for (int c = 0; c < 2; ++c)
    {
        const auto plateResponse = ModalSum (plate, c, rate).render (length);

        // How much the crest factor settles below its limit depends on the phases, so the limit
        // is corrected until the channel has its wanted energy at its wanted peak.
        double crest = startCrest;
        std::vector<double> x;
        for (int pass = 0; pass < 6; ++pass)
        {
            x = flatten (plateResponse, crest, peak, energy[c]);
            double top = 0.0;
            for (double v : x)
                top = std::max (top, std::abs (v));
            const double energyAtPeak = sumOfSquares (x) * (peak / top) * (peak / top);
            if (std::abs (energyAtPeak / energy[c] - 1.0) < 0.01)
                break;
            crest *= std::sqrt (energyAtPeak / energy[c]);
        }
        channels.push_back (std::move (x));
    }
    return channels;
}

std::vector<double> EarlyReflections::flatten (const std::vector<double>& plateResponse, double crest, double peak,
                                               double energy) const
{
    const size_t length = plateResponse.size();
    size_t fftSize = 1;
    while (fftSize < 2 * length) // flat also between the response's own bins
        fftSize *= 2;
    const analysis::Fft fft (fftSize);
    const double n = (double)fftSize;

    const auto env = envelopeFor (length, rate, crest, peak, energy);
    const double level = std::sqrt (energy / sumOfSquares (env));
    auto x = plateResponse;
    std::vector<std::complex<double>> spectrum (fftSize);

    for (int round = 0; round < iterations; ++round)
    {
        // Time: 100 ms long and no sample beyond the envelope times the crest factor; in the
        // first round the plate's own envelope is replaced by the channel's.
        const auto rms = localRms (x, rate);
        for (size_t i = 0; i < length; ++i)
        {
            const double limit = crest * env[i] * level;
            const double v = round == 0 ? x[i] / rms[i] * env[i] * level : x[i];
            x[i] = std::clamp (v, -limit, limit);
        }
        x[0] = 0.0;
        if (round == iterations - 1)
            break;

        // Frequency: keep the phase, make every magnitude equal, at the wanted energy.
        const double magnitude = std::sqrt (n * energy / (n - 2.0));
        std::fill (spectrum.begin(), spectrum.end(), std::complex<double>{});
        for (size_t i = 0; i < length; ++i)
            spectrum[i] = x[i];
        fft.forward (spectrum.data());
        spectrum[0] = 0.0;
        spectrum[fftSize / 2] = 0.0;
        for (size_t k = 1; k < fftSize / 2; ++k)
        {
            const double m = std::abs (spectrum[k]);
            spectrum[k] = m > 0.0 ? spectrum[k] * (magnitude / m) : std::complex<double> (magnitude, 0.0);
            spectrum[fftSize - k] = std::conj (spectrum[k]);
        }
        fft.inverse (spectrum.data());
        for (size_t i = 0; i < length; ++i)
            x[i] = spectrum[i].real() / n;
    }
    return x;
}

} // namespace nimbrel::irgen
