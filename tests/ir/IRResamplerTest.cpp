#include "IRResampler.h"
#include "ImpulseResponses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr double pi = 3.14159265358979323846;

std::vector<float> copyOf (QVT::IR::Table t)
{
    return std::vector<float> (t.data, t.data + t.length);
}
} // namespace

TEST (IRResampler, convertedTailsHaveTheLengthOfTheHostRate)
{
    struct Case
    {
        double hostRate;
        size_t tail9Length;
    };
    const Case cases[] = {{88200, 793708}, {96000, 960066}, {22050, 198427}};
    QVT::IRResampler resampler;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostRate);
        const auto choice = QVT::chooseStoredRate (c.hostRate);
        auto tail = copyOf (QVT::IR::tail ((int)choice.baseRate, 9));
        auto left = copyOf (QVT::IR::earlyReflections ((int)choice.baseRate, 0));
        resampler.convert (tail, choice);
        resampler.convert (left, choice);
        EXPECT_EQ (tail.size(), c.tail9Length);
        EXPECT_EQ (left.size(), (size_t)std::floor (c.hostRate / 10));
    }
}

// Rates served by an approximate fraction still get responses as long as the real rate needs,
// within one sample.
TEST (IRResampler, oddRatesGetTheLengthOfTheirOwnRate)
{
    QVT::IRResampler resampler;
    for (double rate : {44056.0, 192001.0, 299929.0})
    {
        SCOPED_TRACE (rate);
        const auto choice = QVT::chooseStoredRate (rate);
        for (int index : {0, 9})
        {
            auto tail = copyOf (QVT::IR::tail ((int)choice.baseRate, index));
            const double expected = (double)tail.size() * rate / choice.baseRate;
            resampler.convert (tail, choice);
            EXPECT_NEAR ((double)tail.size(), expected, 1.0) << "tail " << index;
        }
    }
}

TEST (IRResampler, unitImpulseThroughTheInterpolatorPeaksAt095After32Samples)
{
    QVT::IRResampler resampler;
    std::vector<float> x (100, 0.0f);
    x[0] = 1.0f;
    resampler.changeSampleRate (x, 1, 2);
    ASSERT_EQ (x.size(), 200u);
    const auto peak =
        std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ (peak - x.begin(), 32);
    EXPECT_FLOAT_EQ (*peak, 0.95f);
}

// Unity pass-band gain: the taps sum to 1 (within 1e-5 for D = 2; the window's DC loss grows a
// little with the filter's length).
TEST (IRResampler, decimatorTapsSumToOne)
{
    QVT::IRResampler resampler;
    for (int D : {2, 3, 7, 24, 640})
    {
        std::vector<float> x (64, 0.0f);
        resampler.changeSampleRate (x, D, 1);
        double sum = 0.0;
        for (int t = 0; t <= 32 * D; ++t)
            sum += resampler.decimationTable()[(size_t)t];
        EXPECT_NEAR (sum, 1.0, D == 2 ? 1e-5 : 2e-5) << "D = " << D;
    }
}

// A Dolph-Chebyshev window is symmetric, 1 at its centre, and its spectrum has side lobes of
// exactly the design attenuation, 72 dB below the main lobe.
TEST (IRResampler, windowIsSymmetricWithSideLobes72dBDown)
{
    for (int N : {32, 64, 800})
    {
        SCOPED_TRACE (N);
        EXPECT_DOUBLE_EQ (QVT::IRResampler::window (N / 2, N), 1.0);
        std::vector<double> w ((size_t)N + 1);
        for (int n = 0; n <= N; ++n)
            w[(size_t)n] = QVT::IRResampler::window (n, N);
        for (int n = 0; n <= N; ++n)
            ASSERT_DOUBLE_EQ (w[(size_t)n], w[(size_t)(N - n)]);

        // Main lobe: half-width where the Chebyshev argument falls to 1.
        const double x0 = std::cosh (std::acosh (3981.0717055349733) / N);
        const double mainLobeEdge = std::acos (1.0 / x0) / pi; // in cycles per sample
        double dc = 0.0;
        for (double v : w)
            dc += v;
        double highestSideLobe = 0.0;
        for (double f = mainLobeEdge * 1.02; f <= 0.5; f += 0.1 / N)
        {
            std::complex<double> s (0.0, 0.0);
            for (int n = 0; n <= N; ++n)
                s += w[(size_t)n] * std::polar (1.0, -2.0 * pi * f * n);
            highestSideLobe = std::max (highestSideLobe, std::abs (s) / dc);
        }
        EXPECT_NEAR (20.0 * std::log10 (highestSideLobe), -72.0, 0.5);
    }
}

TEST (IRResampler, factorsBelowTwoOrAbove640LeaveTheResponseUnchanged)
{
    QVT::IRResampler resampler;
    const auto stored = copyOf (QVT::IR::tail (44100, 0));
    for (auto [down, up] : {std::pair{1, 1}, std::pair{1, 0}, std::pair{641, 2}, std::pair{2, 641}})
    {
        auto x = stored;
        resampler.changeSampleRate (x, down, up);
        EXPECT_EQ (x, stored) << down << " / " << up;
    }
    auto x = stored;
    resampler.convert (x, QVT::chooseStoredRate (44100.5));
    EXPECT_EQ (x, stored);
}

// A sine comes out as the same sine at the new rate: right frequency, unity gain, and the
// filters' combined delay of 16 (U + D) interpolated samples. This catches mixed-up phases,
// taps or histories, which would show as distortion.
TEST (IRResampler, sineKeepsItsPitchAndLevel)
{
    struct Case
    {
        int down, up;
    };
    QVT::IRResampler resampler;
    for (const auto c : {Case{1, 2}, Case{2, 1}, Case{24, 25}, Case{7, 6}, Case{73, 67}})
    {
        SCOPED_TRACE (testing::Message() << c.up << " / " << c.down);
        const double base = 48000.0, f = 1000.0;
        std::vector<float> x (4800);
        for (size_t n = 0; n < x.size(); ++n)
            x[n] = (float)std::sin (2.0 * pi * f * (double)n / base);
        resampler.changeSampleRate (x, c.down, c.up);

        const double uRate = base * c.up;
        const double delay = 16.0 * ((c.up >= 2 ? c.up : 0) + (c.down >= 2 ? c.down : 0)) / uRate;
        double worst = 0.0;
        for (size_t g = x.size() / 4; g < 3 * x.size() / 4; ++g)
        {
            const double t = (double)g * c.down / uRate - delay;
            worst = std::max (worst, std::abs (x[g] - std::sin (2.0 * pi * f * t)));
        }
        EXPECT_LT (worst, 2e-3);
    }
}
