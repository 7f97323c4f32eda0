// The shared analysis behind the generator's calibration, the demo and ir commands and the manual:
// decay times and spectra, against signals whose answers are known.
#include "DecayAnalysis.h"
#include "Spectrogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace nimbrel::analysis;

namespace
{
// Stereo noise whose energy falls by 60 dB in t60 seconds.
Channels decayingNoise (double t60, double rate, double seconds)
{
    Channels noise (2, std::vector<double> ((size_t)(seconds * rate)));
    std::mt19937 rng (5);
    std::normal_distribution<double> d (0.0, 0.3);
    for (auto& channel : noise)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = d (rng) * std::pow (10.0, -3.0 * (double)i / (t60 * rate));
    return noise;
}

TEST (DecayAnalysis, measuresTheDecayTimeOfEveryBand)
{
    const double rate = 48000.0;
    for (double t60 : {0.5, 2.0, 6.5})
    {
        SCOPED_TRACE (t60);
        auto noise = decayingNoise (t60, rate, 1.6 * t60);
        EXPECT_NEAR (decayTime (energyDecayCurve (noise), rate), t60, 0.05 * t60);

        auto bands = octaveBandDecays (noise, rate);
        ASSERT_EQ (bands.size(), 7u); // 125 Hz .. 8 kHz
        for (auto& band : bands)
            EXPECT_NEAR (band.decaySeconds, t60, 0.12 * t60) << band.centreHz << " Hz"; // few cycles in the low bands
    }
    EXPECT_EQ (octaveBandDecays (decayingNoise (1.0, 16000.0, 1.0), 16000.0).size(), 6u); // no 8 kHz band
    EXPECT_LT (decayTime (std::vector<double> (100, 0.0), rate), 0.0);                    // never decays
    EXPECT_LT (decayTime (energyDecayCurve (std::vector<double> (100, 0.0)), rate), 0.0); // silence
}

TEST (DecayAnalysis, fitsTheSlopeBetweenMinus5AndMinus35DbElseMinus25Db)
{
    const double rate = 1000.0;
    struct Case
    {
        double t60, lowestDb, expected; // a straight curve falling by 60 dB in t60 down to lowestDb
    };
    for (const auto& c : {Case{2.0, -50.0, 2.0}, Case{0.7, -30.0, 0.7}, Case{1.0, -20.0, -1.0}})
    {
        SCOPED_TRACE (c.lowestDb);
        std::vector<double> curve;
        for (double db = 0.0; db >= c.lowestDb; db -= 60.0 / (c.t60 * rate))
            curve.push_back (db);
        if (c.expected < 0.0)
            EXPECT_LT (decayTime (curve, rate), 0.0);
        else
            EXPECT_NEAR (decayTime (curve, rate), c.expected, 1e-9);
    }
}

TEST (DecayAnalysis, decayAfterTheInputEnds)
{
    const double rate = 48000.0;
    // A steady second of noise, then a decay by 60 dB in 1.5 s.
    Channels buffer (2, std::vector<double> ((size_t)(4.0 * rate)));
    std::mt19937 rng (9);
    std::normal_distribution<double> d (0.0, 0.3);
    for (auto& channel : buffer)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = d (rng) * std::pow (10.0, -3.0 * std::max (0.0, (double)i - rate) / (1.5 * rate));
    // Level measured over 50 ms windows; allow a window either side.
    EXPECT_NEAR (decayAfter (buffer, (size_t)rate, rate), 1.5, 0.1);
    EXPECT_LT (decayAfter (buffer, (size_t)(3.9 * rate), rate), 0.0);
    EXPECT_LT (decayAfter ({}, 0, rate), 0.0);
}

TEST (Spectrogram, putsASineInItsBinAtFullScale)
{
    const int size = 1024, samples = 8192;
    const int bin = 100;
    std::vector<float> sine ((size_t)samples);
    for (int i = 0; i < samples; ++i)
        sine[(size_t)i] = (float)std::sin (2.0 * M_PI * bin * i / size);

    Spectrogram spectrogram (sine.data(), samples, size, 8);
    ASSERT_EQ (spectrogram.getNumBins(), size / 2 + 1);
    for (int c = 1; c < 7; ++c) // inner frames: the edges are half zeros
    {
        SCOPED_TRACE (c);
        EXPECT_NEAR (spectrogram.decibels (c, bin), 0.0f, 0.1f);
        EXPECT_LT (spectrogram.decibels (c, bin + 10), -80.0f);
        EXPECT_LT (spectrogram.decibels (c, bin / 2), -80.0f);
    }
}

} // namespace
