#include "ImpulseResponses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
/** Magnitude in dB at frequency f of a finite response (a direct DFT evaluation). */
double magnitudeDb (QVT::IR::Table t, double rate, double f)
{
    const auto step = std::polar (1.0, -2.0 * 3.14159265358979323846 * f / rate);
    std::complex<double> phasor (1.0, 0.0), sum (0.0, 0.0);
    for (size_t n = 0; n < t.length; ++n)
    {
        sum += (double)t.data[n] * phasor;
        phasor *= step;
    }
    return 20.0 * std::log10 (std::abs (sum));
}

class EarlyReflectionsAtRate : public testing::TestWithParam<int>
{
};
} // namespace

// Noise-like early reflections would give every frequency a random gain of several dB, and a
// different one on each side; the stored ones are flat within 1 dB from 100 Hz to 16 kHz.
TEST_P (EarlyReflectionsAtRate, haveAFlatMagnitudeResponse)
{
    const int rate = GetParam();
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz, channel " << c);
        const auto t = QVT::IR::earlyReflections (rate, c);
        std::vector<double> db;
        for (double f = 100.0; f <= 16000.0; f += 0.5 * rate / (double)t.length) // twice the DFT's resolution
            db.push_back (magnitudeDb (t, rate, f));
        double mean = 0.0;
        for (double v : db)
            mean += v / (double)db.size();
        for (size_t i = 0; i < db.size(); ++i)
            ASSERT_NEAR (db[i], mean, 1.0) << "at " << 100.0 + (double)i * 0.5 * rate / (double)t.length << " Hz";
    }
}

TEST_P (EarlyReflectionsAtRate, channelsAreDecorrelatedAndFadeOut)
{
    const int rate = GetParam();
    const auto left = QVT::IR::earlyReflections (rate, 0);
    const auto right = QVT::IR::earlyReflections (rate, 1);

    double ll = 0.0, rr = 0.0;
    for (size_t n = 0; n < left.length; ++n)
    {
        ll += (double)left.data[n] * left.data[n];
        rr += (double)right.data[n] * right.data[n];
    }
    const int maxLag = rate / 1000;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double lr = 0.0;
        for (size_t n = 0; n < left.length; ++n)
        {
            const long long m = (long long)n + lag;
            if (m >= 0 && (size_t)m < right.length)
                lr += (double)left.data[n] * right.data[m];
        }
        EXPECT_LE (std::abs (lr) / std::sqrt (ll * rr), 0.1) << "lag " << lag;
    }

    // No step at the end: the last 2 ms stay below a tenth of the 0.05 peak.
    for (const auto& t : {left, right})
        for (size_t n = t.length - (size_t)(rate / 500); n < t.length; ++n)
            ASSERT_LE (std::abs (t.data[n]), 0.005f) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P (StoredRates, EarlyReflectionsAtRate, testing::Values (44100, 48000));
