#include "IRResampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>

namespace
{
struct RateCase
{
    double hostRate;
    double baseRate;
    int down, up;
    bool convert;
};
} // namespace

TEST (StoredRateChoice, exactFractionsForRatesSharingADivisorWithAStoredRate)
{
    const RateCase cases[] = {
        {44100, 44100, 1, 1, false},  {48000, 48000, 1, 1, false},  {88200, 44100, 1, 2, true},
        {176400, 44100, 1, 4, true},  {96000, 48000, 1, 2, true},   {192000, 48000, 1, 4, true},
        {22050, 44100, 2, 1, true},   {32000, 48000, 3, 2, true},   {37800, 44100, 7, 6, true},
        {50000, 48000, 24, 25, true}, {44100.5, 44100, 1, 1, true}, {8000, 48000, 6, 1, true},
        {384000, 48000, 1, 8, true},  {11025, 44100, 4, 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostRate);
        const auto choice = QVT::chooseStoredRate (c.hostRate);
        EXPECT_EQ (choice.baseRate, c.baseRate);
        EXPECT_EQ (choice.downFactor, c.down);
        EXPECT_EQ (choice.upFactor, c.up);
        EXPECT_EQ (choice.convert, c.convert);
        EXPECT_EQ (choice.secondDownFactor, 1);
        EXPECT_EQ (choice.secondUpFactor, 1);
    }
}

TEST (StoredRateChoice, nonPositiveOrInvalidRatesKeepTheStoredResponses)
{
    for (double r :
         {0.0, 0.5, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE (r);
        const auto choice = QVT::chooseStoredRate (r);
        EXPECT_EQ (choice.baseRate, 48000.0);
        EXPECT_EQ (choice.downFactor, 1);
        EXPECT_EQ (choice.upFactor, 0);
        EXPECT_FALSE (choice.convert);
    }
}

// Rates like 44056 Hz would need U = 5507, D = 6000, beyond the coefficient tables. Every rate
// from 8 kHz to 384 kHz must still get factors that fit and a pitch error below 0.01 %.
TEST (StoredRateChoice, everyRateFrom8To384kHzFitsTheTablesWithinAHundredthOfAPercent)
{
    int approximated = 0, cascaded = 0;
    for (int r = 8000; r <= 384000; ++r)
    {
        const auto c = QVT::chooseStoredRate (r);
        const bool fits = c.downFactor >= 1 && c.downFactor <= QVT::IRResampler::maxFactor && c.upFactor >= 1 &&
                          c.upFactor <= QVT::IRResampler::maxFactor && c.secondDownFactor >= 1 &&
                          c.secondDownFactor <= QVT::IRResampler::maxFactor && c.secondUpFactor >= 1 &&
                          c.secondUpFactor <= QVT::IRResampler::maxFactor;
        ASSERT_TRUE (fits) << r << " Hz";
        const double served = c.baseRate * c.upFactor / c.downFactor * c.secondUpFactor / c.secondDownFactor;
        ASSERT_LT (std::abs (served - r) / r, 1e-4) << r << " Hz";
        ASSERT_TRUE (c.convert || r == 44100 || r == 48000);
        // The step between two conversions runs at a rate no lower than both ends: a lower one
        // would low-pass the response below the band that the stored and the host rate share.
        if (c.secondDownFactor != 1 || c.secondUpFactor != 1)
        {
            const double between = c.baseRate * c.upFactor / c.downFactor;
            ASSERT_GE (between, std::min (c.baseRate, (double)r)) << r << " Hz";
        }
        approximated += served != r ? 1 : 0;
        cascaded += c.secondDownFactor != 1 || c.secondUpFactor != 1 ? 1 : 0;
    }
    std::printf ("%d of 376001 rates approximated, %d of them in two steps\n", approximated, cascaded);
}
