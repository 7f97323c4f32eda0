/*
 * Measures each stored tail at 44100 and 48000 Hz with DecayMeasurement and checks that it decays
 * like a plate. measure fills a TailDecay with T60 in seven octave bands and an early decay time
 * averaged over 500 Hz and 1 kHz. Both parameterised tests walk the tails in index order so that
 * each tail can be compared with the one before, and the first also prints a table of the measured
 * times.
 */
#include "DecayMeasurement.h"
#include "ImpulseResponses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

using nimbrel::test::DecayMeasurement;

namespace
{
constexpr double bands[] = {125, 250, 500, 1000, 2000, 4000, 8000};
// Must equal the size of bands, whose order the Band enum follows.
constexpr int numBands = 7;
enum Band
{
    b125,
    b250,
    b500,
    b1k,
    b2k,
    b4k,
    b8k
};

struct TailDecay
{
    double t60[numBands];
    double midEdt;
    // The midband reference is the mean of the 500 Hz and 1 kHz T60.
    double mid() const { return 0.5 * (t60[b500] + t60[b1k]); }
};

TailDecay measure (int rate, int index)
{
    const auto t = QVT::IR::tail (rate, index);
    TailDecay d{};
    for (int b = 0; b < numBands; ++b)
        d.t60[b] = DecayMeasurement::bandDecayTime (t.data, t.length, rate, bands[b]);
    d.midEdt = 0.5 * (DecayMeasurement::bandEarlyDecayTime (t.data, t.length, rate, 500.0) +
                      DecayMeasurement::bandEarlyDecayTime (t.data, t.length, rate, 1000.0));
    return d;
}

class TailDecayAtRate : public testing::TestWithParam<int>
{
};
} // namespace

// The damper positions must decay in the times their names promise, and like a plate: the top
// octaves shorter than the middle (more so on the long settings), the bass close to the middle,
// the early decay on the same slope, no gap or sparse start.
TEST_P (TailDecayAtRate, decaysLikeAPlateInTheNamedTimes)
{
    const int rate = GetParam();
    std::printf ("T60 in s at %d Hz: tail, name, 125 250 500 1k 2k 4k 8k, EDT(mid)\n", rate);
    // Starting previousTopRatio at 1.0 means the first tail only needs a top ratio below 0.95 and
    // at most 1.01.
    double previousMid = 0.0, previousTopRatio = 1.0;
    for (int i = 0; i < QVT::IR::numTails; ++i)
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz, tail " << i);
        const double named = QVT::IR::tailDecayMilliseconds (i) / 1000.0;
        const auto d = measure (rate, i);
        std::printf ("  %d  %.2f  %.3f %.3f %.3f %.3f %.3f %.3f %.3f  %.3f\n", i, named, d.t60[0], d.t60[1], d.t60[2],
                     d.t60[3], d.t60[4], d.t60[5], d.t60[6], d.midEdt);

        // Within 5 %: a 470 ms tail passes between 0.4465 and 0.4935 s.
        EXPECT_NEAR (d.t60[b500], named, 0.05 * named);
        EXPECT_NEAR (d.t60[b1k], named, 0.05 * named);
        EXPECT_GT (d.mid(), previousMid);

        EXPECT_GE (d.t60[b2k], d.t60[b4k]);
        EXPECT_GE (d.t60[b4k], d.t60[b8k]);
        const double topRatio = d.t60[b8k] / d.mid();
        EXPECT_LT (topRatio, 0.95);
        // The top-octave ratio may grow by at most 0.01 from one tail to the next.
        EXPECT_LE (topRatio, previousTopRatio + 0.01);

        // The 125 Hz T60 must lie between 0.8 and 1.1 times the midband value.
        EXPECT_GE (d.t60[b125], 0.8 * d.mid());
        EXPECT_LE (d.t60[b125], 1.1 * d.mid());
        EXPECT_GE (d.midEdt, 0.85 * d.mid());
        EXPECT_LE (d.midEdt, 1.15 * d.mid());

        previousMid = d.mid();
        previousTopRatio = topRatio;
    }
}

// Dense from the first milliseconds: no discrete echoes, no lone ringing modes.
TEST_P (TailDecayAtRate, isDenseFromTheStart)
{
    const int rate = GetParam();
    for (int i = 0; i < QVT::IR::numTails; ++i)
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz, tail " << i);
        const auto t = QVT::IR::tail (rate, i);
        const auto density = DecayMeasurement::echoDensity (t.data, t.length, rate);
        // Averages the first 100 entries of the density profile, then the next 300, so the profile
        // needs at least 400 entries.
        const double early = std::accumulate (density.begin(), density.begin() + 100, 0.0) / 100.0;
        const double later = std::accumulate (density.begin() + 100, density.begin() + 400, 0.0) / 300.0;
        EXPECT_GE (early, 0.9);
        EXPECT_NEAR (later, 1.0, 0.1);
    }
}

// The two rates that have stored tables.
INSTANTIATE_TEST_SUITE_P (StoredRates, TailDecayAtRate, testing::Values (44100, 48000));
