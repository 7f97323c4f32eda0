// The engine's output against the whole signal path written out plainly in double precision:
// direct-form filters from the textbook formulas and direct convolution with the stored responses.

#include "EngineRig.h"
#include "ir/ImpulseResponses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace nimbrel::test;

constexpr double pi = 3.141592653589793;
constexpr double rate = 48000.0;
constexpr double trim = 1.024911;

/** y[n] = (b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]) / a0 */
std::vector<double> directForm (const std::vector<double>& x, const double (&b)[3], const double (&a)[3])
{
    std::vector<double> y (x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        y[n] = (b[0] * x[n] + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2) / a[0];
        x2 = x1, x1 = x[n], y2 = y1, y1 = y[n];
    }
    return y;
}

std::vector<double> convolve (const std::vector<double>& x, const std::vector<double>& h, size_t outLength)
{
    std::vector<double> y (outLength, 0.0);
    for (size_t k = 0; k < x.size() && k < outLength; ++k)
    {
        if (x[k] == 0.0)
            continue;
        const size_t end = std::min (outLength, k + h.size());
        for (size_t n = k; n < end; ++n)
            y[n] += x[k] * h[n - k];
    }
    return y;
}

std::vector<double> widen (const QVT::IR::Table& t)
{
    return {t.data, t.data + t.length};
}

// The wet equaliser as the three analogue-style prototypes it is made from.
std::vector<double> wetTone (std::vector<double> x)
{
    {
        const double w = 2 * pi * 53.9 / rate, A = 1.2838077704724755, alpha = std::sin (w) / 1.42;
        const double k = 2 * std::sqrt (A) * alpha, c = std::cos (w);
        // Low shelf boost B(z)/A(z); the section is its inverse A(z)/B(z).
        const double b[3] = {A * ((A + 1) - (A - 1) * c + k), 2 * A * ((A - 1) - (A + 1) * c),
                             A * ((A + 1) - (A - 1) * c - k)};
        const double a[3] = {(A + 1) + (A - 1) * c + k, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - k};
        x = directForm (x, a, b);
    }
    {
        const double w = 2 * pi * 129.0 / rate, A = 1.9386526359522074, alpha = std::sin (w) / 0.68;
        const double b[3] = {1 + alpha * A, -2 * std::cos (w), 1 - alpha * A};
        const double a[3] = {1 + alpha / A, -2 * std::cos (w), 1 - alpha / A};
        x = directForm (x, a, b);
    }
    {
        const double w = 2 * pi * 1560.0 / rate, s = std::sin (w), c = std::cos (w);
        const double b[3] = {10 * (1 + c) + s, s - 10 * (1 + c), 0};
        const double a[3] = {s + 1 + c, s - 1 - c, 0};
        x = directForm (x, b, a);
    }
    return x;
}

TEST (EngineReference, stereoOutputMatchesThePlainSignalPath)
{
    // Two short bursts: one in the first block after preparation, which must be reverberated at
    // full level already, one a second later. The bass cut is moved off its default to check
    // its frequency mapping.
    const size_t length = 62400, secondBurst = 50400, burst = 64;
    const float bassCut = 0.5f;
    std::vector<double> x[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        x[ch].assign (length, 0.0);
        auto a = noise<double> (burst, 11u + (uint32_t)ch, 0.5), b = noise<double> (burst, 23u + (uint32_t)ch, 0.5);
        std::copy (a.begin(), a.end(), x[ch].begin());
        std::copy (b.begin(), b.end(), x[ch].begin() + (long)secondBurst);
    }

    EngineRig engine;
    engine->parameterChanged (QVT::Parameters::damper, 0.0f); // shortest tail, chosen before the first preparation
    engine.prepare (rate, 512);
    engine->parameterChanged (QVT::Parameters::bassCut, bassCut);
    Channels<double> audio{x[0], x[1]};
    engine.process (audio, 300);

    // Input: mono sum, trimmed, rounded to float, bass-cut.
    std::vector<double> mono (length);
    for (size_t n = 0; n < length; ++n)
        mono[n] = (double)(float)((x[0][n] / 2 + x[1][n] / 2) * trim);
    const double f = 990.0 * bassCut + 10.0, w = 2 * pi * f / rate, alpha = std::sin (w) / std::sqrt (2.0);
    const double hb[3] = {(1 + std::cos (w)) / 2, -(1 + std::cos (w)), (1 + std::cos (w)) / 2};
    const double ha[3] = {1 + alpha, -2 * std::cos (w), 1 - alpha};
    auto convIn = directForm (mono, hb, ha);
    for (auto& v : convIn)
        v = std::abs (v) < 1e-30 ? 0.0 : (double)(float)v;

    const auto tail = widen (QVT::IR::tail (48000, 0));
    const double mix = (double)QVT::Parameters::describe (QVT::Parameters::mix).defaultValue,
                 gain[2] = {(double)std::pow (10.0f, -0.325059f / 20.0f), 1.0};
    const double rateGain = 0.6894455931709226;

    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE ("channel " + std::to_string (ch));
        const auto response = convolve (widen (QVT::IR::earlyReflections (48000, ch)), tail, 4800 + tail.size() - 1);
        auto reverb = convolve (convIn, response, length);
        for (auto& v : reverb)
            v *= 0.014;
        const auto wet = wetTone (reverb);

        double peak = 0, worst = 0;
        size_t worstAt = 0;
        for (size_t n = 0; n < length; ++n)
        {
            const double wetPart = trim * mix * wet[n] * gain[ch] * rateGain;
            const double expected = trim * trim * (1 - mix) * x[ch][n] + wetPart;
            peak = std::max (peak, std::abs (wetPart));
            if (std::abs (audio[(size_t)ch][n] - expected) > worst)
                worst = std::abs (audio[(size_t)ch][n] - expected), worstAt = n;
        }
        EXPECT_GT (peak, 1e-3);
        EXPECT_LT (worst, 1e-6 * peak) << "at sample " << worstAt << ", peak " << peak;
    }
}

} // namespace
