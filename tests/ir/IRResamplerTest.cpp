#include "DecayMeasurement.h"
#include "IRResampler.h"
#include "ImpulseResponses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>

namespace
{
using nimbrel::test::DecayMeasurement;
constexpr double pi = 3.14159265358979323846;

std::vector<float> copyOf (QVT::IR::Table t)
{
    return std::vector<float> (t.data, t.data + t.length);
}

/** The conversion by up / down run as its two stages are defined, sample by sample: the input
    with up - 1 zeros after each sample through the interpolator (kept as float), then the
    decimator evaluated at every down-th sample. Slow (about 65 up multiply-adds per input
    sample); the oracle for the converter's one-filter form. */
std::vector<float> twoStageChain (const std::vector<float>& x, int down, int up)
{
    const size_t U = up >= 2 ? (size_t)up : 1, D = down >= 2 ? (size_t)down : 1;
    std::vector<float> u (x);
    if (U > 1)
    {
        const auto h = QVT::IRResampler::prototype ((int)U, true);
        u.assign (x.size() * U, 0.0f);
        for (size_t n = 0; n < u.size(); ++n)
        {
            double sum = 0.0;
            for (size_t k = n / U + 1; k-- > 0 && n - k * U < h.size();)
                sum += (double)x[k] * h[n - k * U];
            u[n] = (float)sum;
        }
    }
    if (D == 1)
        return u;
    const auto h = QVT::IRResampler::prototype ((int)D, false);
    std::vector<float> y (u.size() / D);
    for (size_t g = 0; g < y.size(); ++g)
    {
        double sum = 0.0;
        for (size_t t = 0; t < h.size() && t <= g * D; ++t)
            sum += h[t] * (double)u[g * D - t];
        y[g] = (float)sum;
    }
    return y;
}

std::vector<float> whiteNoise (size_t length, uint32_t seed)
{
    std::vector<float> x (length);
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = (float)((double)(seed >> 8) / 8388608.0 - 1.0);
    }
    return x;
}

float peakOf (const std::vector<float>& x)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max (peak, std::abs (v));
    return peak;
}

/** Amplitude of the component at f (Hz) in the middle half of x, Hann-windowed. */
double toneAmplitude (const std::vector<float>& x, double rate, double f)
{
    const size_t start = x.size() / 4, length = x.size() / 2;
    std::complex<double> sum (0.0, 0.0);
    double windowSum = 0.0;
    for (size_t i = 0; i < length; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (double)i / (double)length);
        sum += w * (double)x[start + i] * std::polar (1.0, -2.0 * pi * f * (double)(start + i) / rate);
        windowSum += w;
    }
    return 2.0 * std::abs (sum) / windowSum;
}

double decibels (double amplitude)
{
    return 20.0 * std::log10 (std::max (amplitude, 1e-12));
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

// Unity pass-band gain: the decimator's taps sum to 1 (within 1e-5 for D = 2; the window's DC
// loss grows a little with the filter's length).
TEST (IRResampler, decimatorTapsSumToOne)
{
    for (int D : {2, 3, 7, 24, 640})
    {
        double sum = 0.0;
        for (double tap : QVT::IRResampler::prototype (D, false))
            sum += tap;
        EXPECT_NEAR (sum, 1.0, D == 2 ? 1e-5 : 2e-5) << "D = " << D;
    }
}

// The window is its frequency-sampled Chebyshev spectrum summed back into time. Evaluated here
// term by term, with every cosine from the library; the design computes the cosines by rotations
// restarted every 256 terms, which long windows (N = 3000: 1500 terms) run through several times.
TEST (IRResampler, windowEqualsItsDefiningSum)
{
    const double R = 3981.0717055349733;
    for (int N : {64, 800, 3000})
    {
        SCOPED_TRACE (N);
        const double x0 = std::cosh (std::acosh (R) / N);
        auto chebyshev = [N] (double y)
        { return std::abs (y) <= 1.0 ? std::cos (N * std::acos (y)) : std::cosh (N * std::acosh (y)); };
        auto sum = [&] (int n)
        {
            double total = 0.0;
            for (int k = 1; k <= N / 2; ++k)
                total += chebyshev (x0 * std::cos (pi * k / (N + 1))) * std::cos (2.0 * pi * k * (n - N / 2) / (N + 1));
            return 1.0 + 2.0 / R * total;
        };
        const double centre = sum (N / 2);
        for (int n : {0, 1, 7, N / 4, N / 2 - 1, N / 2})
            EXPECT_NEAR (QVT::IRResampler::window (n, N), sum (n) / centre, 1e-12) << "n = " << n;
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

// The one-filter form computes what the two stages compute, for small and large factors, either
// stage alone, and cascades that alternate between two factor pairs. The only difference left is
// the chain's rounding of its intermediate signal to float.
TEST (IRResampler, equalsTheTwoStageChain)
{
    struct Case
    {
        int down, up;
    };
    const Case cases[] = {{1, 2}, {2, 1}, {1, 8}, {24, 25}, {7, 6}, {73, 67}, {147, 320}, {80, 147}, {640, 1}};
    const auto x = whiteNoise (3000, 7);
    std::vector<std::vector<float>> expected;
    for (const auto c : cases)
        expected.push_back (twoStageChain (x, c.down, c.up));

    // One converter for every case, forwards then backwards: a combined filter kept from an earlier
    // pair must never serve another.
    QVT::IRResampler resampler;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < std::size (cases); ++i)
        {
            const size_t k = pass == 0 ? i : std::size (cases) - 1 - i;
            SCOPED_TRACE (testing::Message() << cases[k].up << " / " << cases[k].down << ", pass " << pass);
            auto y = x;
            resampler.changeSampleRate (y, cases[k].down, cases[k].up);
            ASSERT_EQ (y.size(), expected[k].size());
            const float tolerance = 1e-6f * peakOf (expected[k]);
            for (size_t n = 0; n < y.size(); ++n)
                ASSERT_NEAR (y[n], expected[k][n], tolerance) << "sample " << n;
        }
}

// The plate responses themselves at two ratios with large factors, 44.1 -> 96 kHz (320 / 147) and
// 48 -> 88.2 kHz (147 / 80): pass band, stop band (the images of a tone) and the decay time of
// every octave band, the converter against the two-stage chain. The figures are printed.
TEST (IRResampler, plateResponsesKeepPassBandStopBandAndDecay)
{
    struct Case
    {
        int baseRate, down, up;
        double hostRate;
    };
    const double bands[] = {125, 250, 500, 1000, 2000, 4000, 8000};
    QVT::IRResampler resampler;
    for (const auto c : {Case{44100, 147, 320, 96000.0}, Case{48000, 80, 147, 88200.0}})
    {
        SCOPED_TRACE (c.hostRate);
        std::printf ("%d -> %.0f Hz (%d / %d)\n", c.baseRate, c.hostRate, c.up, c.down);
        const auto stored = copyOf (QVT::IR::tail (c.baseRate, 0));
        const auto chain = twoStageChain (stored, c.down, c.up);
        auto converted = stored;
        resampler.changeSampleRate (converted, c.down, c.up);
        ASSERT_EQ (converted.size(), chain.size());
        double worst = 0.0;
        for (size_t n = 0; n < chain.size(); ++n)
            worst = std::max (worst, (double)std::abs (converted[n] - chain[n]));
        std::printf ("  largest difference %.1f dB re peak\n", decibels (worst / peakOf (chain)));
        EXPECT_LT (worst, 1e-6 * peakOf (chain));

        for (double band : bands)
        {
            const double t60 = DecayMeasurement::bandDecayTime (converted.data(), converted.size(), c.hostRate, band);
            const double t60Chain = DecayMeasurement::bandDecayTime (chain.data(), chain.size(), c.hostRate, band);
            std::printf ("  T60 %5.0f Hz: %.4f s (chain %.4f s)\n", band, t60, t60Chain);
            EXPECT_NEAR (t60, t60Chain, 1e-4 * t60Chain) << band << " Hz";
        }

        // A tone at f comes out at f (pass band) and, attenuated, at its image baseRate - f.
        for (double f : {1000.0, 10000.0, 16000.0, 20000.0})
        {
            std::vector<float> tone (4096);
            for (size_t n = 0; n < tone.size(); ++n)
                tone[n] = (float)std::sin (2.0 * pi * f * (double)n / c.baseRate);
            const auto toneChain = twoStageChain (tone, c.down, c.up);
            resampler.changeSampleRate (tone, c.down, c.up);
            const double pass = decibels (toneAmplitude (tone, c.hostRate, f));
            const double passChain = decibels (toneAmplitude (toneChain, c.hostRate, f));
            const double image = decibels (toneAmplitude (tone, c.hostRate, c.baseRate - f));
            const double imageChain = decibels (toneAmplitude (toneChain, c.hostRate, c.baseRate - f));
            std::printf ("  tone %5.0f Hz: pass %+.4f dB (chain %+.4f), image at %5.0f Hz %.1f dB (chain %.1f)\n", f,
                         pass, passChain, c.baseRate - f, image, imageChain);
            EXPECT_NEAR (pass, passChain, 1e-3) << f << " Hz";
            if (imageChain > -110.0)
                EXPECT_NEAR (image, imageChain, 0.5) << f << " Hz";
            else
                EXPECT_LT (image, -100.0) << f << " Hz";
        }
    }
}
