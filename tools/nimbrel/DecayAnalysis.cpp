/*
 * Measures how fast an impulse response dies away. energyDecayCurve sums the squared samples of
 * all channels backwards from the end, decayTimeSeconds reads the time to fall by 60 dB off that
 * curve's slope, and octaveBandDecays repeats both on octave-filtered copies of the response.
 * decayAfter works on the raw buffer instead, comparing the level in 50 ms windows after a given
 * sample with the level just before it.
 */
#include "DecayAnalysis.h"

#include <cmath>

namespace QVT::Cli
{
namespace
{
// One octave wide band-pass with 0 dB at its centre (the cookbook's constant-peak form),
// run twice for steeper skirts. It runs backwards in time, so that the filter's own ringing
// lands before the response instead of lengthening its decay (which would bias short decays
// in the low bands).
juce::AudioBuffer<float> octaveBand (const juce::AudioBuffer<float>& input, double centre, double rate)
{
    // Band-pass coefficients for a bandwidth of one octave; for example 1 kHz at 48 kHz gives w0
    // of about 0.131 and alpha of about 0.046.
    auto w0 = 2.0 * M_PI * centre / rate;
    auto alpha = std::sin (w0) * std::sinh (std::log (2.0) / 2.0 * w0 / std::sin (w0));
    auto a0 = 1.0 + alpha;
    // The b1 coefficient of this form is zero, so it has no term; every coefficient is divided by
    // a0.
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w0) / a0, a2 = (1.0 - alpha) / a0;

    juce::AudioBuffer<float> band (input);
    // Both passes use the same coefficients and both run backwards.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int ch = 0; ch < band.getNumChannels(); ++ch)
        {
            // Transposed direct form II state, cleared for each channel and each pass.
            double s1 = 0.0, s2 = 0.0;
            auto* begin = band.getWritePointer (ch);
            // Walks from the last sample to the first, filtering in place.
            for (auto* p = begin + band.getNumSamples(); p-- != begin;)
            {
                auto x = (double)*p;
                auto y = b0 * x + s1;
                s1 = -a1 * y + s2;
                s2 = b2 * x - a2 * y;
                *p = (float)y;
            }
        }
    }
    return band;
}

double firstTimeBelow (const std::vector<float>& curve, float level, double rate)
{
    for (size_t i = 0; i < curve.size(); ++i)
        if (curve[i] <= level)
            return (double)i / rate;
    return -1.0;
}
} // namespace

std::vector<float> energyDecayCurve (const juce::AudioBuffer<float>& response)
{
    const auto n = (size_t)response.getNumSamples();
    // One extra zero entry at the end, so remaining[i] holds the energy from sample i to the end.
    std::vector<double> remaining (n + 1, 0.0);
    for (size_t i = n; i-- > 0;)
    {
        double energy = 0.0;
        for (int ch = 0; ch < response.getNumChannels(); ++ch)
            energy += (double)response.getSample (ch, (int)i) * response.getSample (ch, (int)i);
        remaining[i] = remaining[i + 1] + energy;
    }

    // -200 dB stands for no energy left; an empty or all-silent response returns only that value.
    std::vector<float> curve (n, -200.0f);
    if (n == 0 || remaining[0] <= 0.0)
        return curve;
    for (size_t i = 0; i < n; ++i)
        curve[i] = remaining[i] > 0.0 ? (float)(10.0 * std::log10 (remaining[i] / remaining[0])) : -200.0f;
    return curve;
}

double decayTimeSeconds (const std::vector<float>& curveDb, double sampleRate)
{
    // For example, -5 dB at 0.10 s and -35 dB at 0.85 s is 30 dB in 0.75 s, so 60 dB takes 1.5 s.
    auto start = firstTimeBelow (curveDb, -5.0f, sampleRate);
    if (auto end = firstTimeBelow (curveDb, -35.0f, sampleRate); start >= 0.0 && end >= 0.0)
        return 2.0 * (end - start);
    if (auto end = firstTimeBelow (curveDb, -25.0f, sampleRate); start >= 0.0 && end >= 0.0)
        return 3.0 * (end - start);
    return -1.0;
}

std::vector<BandDecay> octaveBandDecays (const juce::AudioBuffer<float>& response, double sampleRate)
{
    std::vector<BandDecay> bands;
    // Doubles from 125 Hz; at 44.1 kHz all seven bands up to 8 kHz fit, while at 16 kHz the limit
    // of 6400 Hz stops after 4 kHz.
    for (double centre = 125.0; centre <= 8000.0 && centre < 0.4 * sampleRate; centre *= 2.0)
    {
        BandDecay band;
        band.centreHz = centre;
        band.curveDb = energyDecayCurve (octaveBand (response, centre, sampleRate));
        band.decaySeconds = decayTimeSeconds (band.curveDb, sampleRate);
        bands.push_back (std::move (band));
    }
    return bands;
}

double decayAfter (const juce::AudioBuffer<float>& buffer, int fromSample, double sampleRate)
{
    // 50 ms of samples, at least one; 2400 at 48 kHz, and the search below steps by half of that.
    const auto window = juce::jmax (1, (int)(0.05 * sampleRate));
    auto level = [&] (int start)
    {
        double sum = 0.0;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = start; i < start + window; ++i)
                sum += (double)buffer.getSample (ch, i) * buffer.getSample (ch, i);
        return sum / (window * buffer.getNumChannels());
    };

    // A full window must fit before fromSample to measure the reference level.
    if (fromSample < window || fromSample > buffer.getNumSamples())
        return -1.0;
    auto reference = level (fromSample - window);
    if (reference <= 0.0)
        return -1.0;
    for (int start = fromSample; start + window <= buffer.getNumSamples(); start += window / 2)
        if (level (start) <= reference * 1.0e-6)
            return (start + window - fromSample) / sampleRate;
    return -1.0;
}

} // namespace QVT::Cli
