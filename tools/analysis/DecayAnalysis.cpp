/*
 * Measures how fast reverberation dies away. octaveBand isolates one band, energyDecayCurve sums
 * energy backward from the end into a dB curve that starts at 0 dB, and decayTime fits a straight
 * line to that curve to give the time to fall 60 dB. midDecayTime and octaveBandDecays chain these
 * steps over fixed bands, while decayAfter times a 60 dB drop in windowed power after a given
 * sample. Multi-channel inputs take their length from the first channel.
 */
#include "DecayAnalysis.h"

#include <algorithm>
#include <cmath>

namespace nimbrel::analysis
{
namespace
{
struct Fit
{
    // reached is false, and seconds is -1, when the curve cannot be fitted.
    bool reached;
    double seconds;
};

// Least-squares slope of the curve from -5 dB until it first falls below `lowestDb`, as the time
// to fall by 60 dB. The sums run in this order on purpose: the impulse-response generator
// calibrates its tables with it, and the stored tables hold the result bit for bit.
Fit fitDecay (const std::vector<double>& edcDb, double sampleRate, double lowestDb)
{
    // If the curve never goes below lowestDb the fitted span would have no end, so the fit is
    // refused.
    if (std::none_of (edcDb.begin(), edcDb.end(), [lowestDb] (double db) { return db < lowestDb; }))
        return {false, -1.0};

    double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
    // Gathers the samples from -5 dB down to the first one below lowestDb; the check below skips
    // the earlier part of the curve.
    for (size_t i = 0; i < edcDb.size() && edcDb[i] >= lowestDb; ++i)
    {
        if (edcDb[i] > -5.0)
            continue;
        const double t = (double)i / sampleRate;
        n += 1;
        st += t;
        sy += edcDb[i];
        stt += t * t;
        sty += t * edcDb[i];
    }
    const double denominator = n * sty - st * sy;
    // The slope in dB per second is the denominator divided by n·stt − st², so a flat or rising
    // curve gives a denominator of zero or more and is refused. The result is -60 over the slope;
    // for example, -30 dB/s gives 2 s.
    if (n < 2 || denominator >= 0.0)
        return {false, -1.0};
    return {true, -60.0 * (n * stt - st * st) / denominator};
}
} // namespace

std::vector<double> octaveBand (const std::vector<double>& x, double sampleRate, double centreHz)
{
    const double w = 2.0 * 3.14159265358979323846 * centreHz / sampleRate;
    // A second-order band-pass with a Q of √2, about one octave wide, with unity gain at the
    // centre and no b1 term.
    const double alpha = std::sin (w) / (2.0 * std::sqrt (2.0));
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;

    // The signal is reversed, run through the filter twice in that order with the state reset on
    // each pass, and then reversed back.
    std::vector<double> y (x.rbegin(), x.rend());
    for (int pass = 0; pass < 2; ++pass)
    {
        double s1 = 0.0, s2 = 0.0;
        for (double& v : y)
        {
            const double out = b0 * v + s1;
            s1 = -a1 * out + s2;
            s2 = b2 * v - a2 * out;
            v = out;
        }
    }
    std::reverse (y.begin(), y.end());
    return y;
}

std::vector<double> energyDecayCurve (const Channels& channels)
{
    const size_t length = channels.empty() ? 0 : channels.front().size();
    std::vector<double> edc (length);
    double sum = 0.0;
    for (size_t i = length; i-- > 0;)
    {
        for (const auto& channel : channels)
            sum += channel[i] * channel[i];
        edc[i] = sum;
    }
    // Each point is divided by the total energy so the curve starts at 0 dB. A silent input keeps
    // a divisor of 1, and every point clamps to the -300 dB floor.
    const double total = edc.empty() || edc[0] <= 0.0 ? 1.0 : edc[0];
    for (auto& e : edc)
        e = 10.0 * std::log10 (std::max (e / total, 1e-30));
    return edc;
}

std::vector<double> energyDecayCurve (const std::vector<double>& x)
{
    return energyDecayCurve (Channels{x});
}

double decayTime (const std::vector<double>& curveDb, double sampleRate)
{
    // Tries the -5 to -35 dB span first and falls back to -5 to -25 dB, returning -1 when neither
    // is reached.
    if (auto t30 = fitDecay (curveDb, sampleRate, -35.0); t30.reached)
        return t30.seconds;
    return fitDecay (curveDb, sampleRate, -25.0).seconds;
}

double midDecayTime (const std::vector<double>& x, double sampleRate)
{
    return 0.5 * (decayTime (energyDecayCurve (octaveBand (x, sampleRate, 500.0)), sampleRate) +
                  decayTime (energyDecayCurve (octaveBand (x, sampleRate, 1000.0)), sampleRate));
}

std::vector<BandDecay> octaveBandDecays (const Channels& response, double sampleRate)
{
    std::vector<BandDecay> bands;
    // Octave centres run from 125 Hz up to 8 kHz, stopping below 0.4 of the rate; at 16 kHz the
    // last band is 4 kHz.
    for (double centre = 125.0; centre <= 8000.0 && centre < 0.4 * sampleRate; centre *= 2.0)
    {
        Channels filtered;
        for (const auto& channel : response)
            filtered.push_back (octaveBand (channel, sampleRate, centre));
        BandDecay band;
        band.centreHz = centre;
        band.curveDb = energyDecayCurve (filtered);
        band.decaySeconds = decayTime (band.curveDb, sampleRate);
        bands.push_back (std::move (band));
    }
    return bands;
}

double decayAfter (const Channels& signal, size_t fromSample, double sampleRate)
{
    const size_t length = signal.empty() ? 0 : signal.front().size();
    const auto window = (size_t)std::max (1, (int)(0.05 * sampleRate));
    auto level = [&] (size_t start)
    {
        double sum = 0.0;
        for (const auto& channel : signal)
            for (size_t i = start; i < start + window; ++i)
                sum += channel[i] * channel[i];
        return sum / (double)(window * signal.size());
    };

    if (signal.empty() || fromSample < window || fromSample > length)
        return -1.0;
    const auto reference = level (fromSample - window);
    if (reference <= 0.0)
        return -1.0;
    for (size_t start = fromSample; start + window <= length; start += window / 2)
        if (level (start) <= reference * 1.0e-6)
            return (double)(start + window - fromSample) / sampleRate;
    return -1.0;
}

} // namespace nimbrel::analysis
