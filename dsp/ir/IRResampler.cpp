#include "IRResampler.h"

#include "CircularBuffer.h"

#include <algorithm>
#include <cmath>

namespace QVT
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double sidelobeRatio = 3981.0717055349733; // 72 dB
constexpr double passBandEdge = 2.9845130209103035;  // 0.95 pi

/** Chebyshev polynomial of order N, valid on both sides of |y| = 1 (y > 0 here). */
double chebyshev (int order, double y)
{
    if (std::abs (y) <= 1.0)
        return std::cos (order * std::acos (y));
    return std::cosh (order * std::acosh (y));
}

/** The whole window at once: the frequency-sampled Chebyshev spectrum summed back into time.
    The cosine argument 2 pi k m / (N + 1) only takes N + 1 distinct values, so one table of
    them turns the N^2 / 2 cosines into look-ups. */
std::vector<double> chebyshevWindow (int N)
{
    const int points = N + 1;
    const double x0 = std::cosh (std::acosh (sidelobeRatio) / N);

    std::vector<double> spectrum ((size_t)N / 2 + 1);
    double spectrumSum = 0.0;
    for (int k = 1; k <= N / 2; ++k)
    {
        spectrum[(size_t)k] = chebyshev (N, x0 * std::cos (pi * k / points));
        spectrumSum += spectrum[(size_t)k];
    }
    const double denominator = 1.0 + 2.0 / sidelobeRatio * spectrumSum; // the centre's value: w(N/2) = 1

    std::vector<double> cosines ((size_t)points);
    for (int i = 0; i < points; ++i)
        cosines[(size_t)i] = std::cos (2.0 * pi * i / points);

    std::vector<double> w ((size_t)points);
    for (int n = 0; n <= N / 2; ++n)
    {
        const int m = std::abs (n - N / 2);
        double sum = 0.0;
        for (int k = 1; k <= N / 2; ++k)
            sum += spectrum[(size_t)k] * cosines[(size_t)(((long long)k * m) % points)];
        const double value = (1.0 + 2.0 / sidelobeRatio * sum) / denominator;
        w[(size_t)n] = value;
        w[(size_t)(N - n)] = value;
    }
    return w;
}
/** sum_t taps[t] * newest[-t]. Four independent partial sums let the additions overlap: long
    tails at large factors take several times less preparation time than with one chain. */
double reversedDotProduct (const double* taps, const double* newest, int count)
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int t = 0;
    for (; t + 3 < count; t += 4)
    {
        s0 += taps[t] * newest[-t];
        s1 += taps[t + 1] * newest[-t - 1];
        s2 += taps[t + 2] * newest[-t - 2];
        s3 += taps[t + 3] * newest[-t - 3];
    }
    for (; t < count; ++t)
        s0 += taps[t] * newest[-t];
    return (s0 + s1) + (s2 + s3);
}
} // namespace

IRResampler::IRResampler() :
    interpolation ((size_t)maxFactor * tapsPerPhase, 0.0), decimation ((size_t)32 * maxFactor + 1, 0.0),
    interpolatorHistory (new DSP::CircularBuffer()), decimatorHistory (new DSP::CircularBuffer())
{
}

IRResampler::~IRResampler()
{
    delete interpolatorHistory;
    delete decimatorHistory;
}

double IRResampler::window (int n, int N)
{
    if (N <= 0)
        return 1.0;
    if (n < 0 || n > N)
        return 0.0;
    return chebyshevWindow (N)[(size_t)n];
}

std::vector<double> IRResampler::prototype (int factor, bool forInterpolation)
{
    factor = std::max (1, factor);
    const int N = 32 * factor;
    const double cutoff = factor == 1 ? pi : passBandEdge / factor;
    const double gain = forInterpolation ? factor * cutoff / pi : cutoff / pi;
    const auto w = chebyshevWindow (N);

    std::vector<double> h ((size_t)N + 1);
    for (int n = 0; n <= N; ++n)
    {
        const double arg = cutoff * (n - N / 2);
        const double sinc = std::abs (arg) <= 2.220446049250313e-16 ? 1.0 : std::sin (arg) / arg;
        h[(size_t)n] = gain * sinc * w[(size_t)n];
    }
    return h;
}

void IRResampler::buildTables (int downFactor, int upFactor)
{
    const int U = std::max (1, upFactor);
    const auto h = prototype (U, true);
    const int N = 32 * U;
    for (int p = 0; p < U; ++p)
        for (int j = 0; j < tapsPerPhase; ++j)
        {
            const int n = j * U + p;
            interpolation[(size_t)(p * tapsPerPhase + j)] = n <= N ? h[(size_t)n] : 0.0;
        }

    const auto hD = prototype (std::max (1, downFactor), false);
    std::copy (hD.begin(), hD.end(), decimation.begin());
}

void IRResampler::changeSampleRate (std::vector<float>& response, int downFactor, int upFactor)
{
    if (downFactor > maxFactor || upFactor > maxFactor)
        return;

    const std::vector<float> x (response);
    buildTables (downFactor, upFactor);

    const int D = std::max (1, downFactor);
    interpolatorHistory = interpolatorHistory->realloc (1, tapsPerPhase);
    decimatorHistory = decimatorHistory->realloc (1, 32 * D + 1);

    const bool interpolate = upFactor >= 2;
    const bool decimate = downFactor >= 2;
    const int U = interpolate ? upFactor : 1;
    const size_t interpolatedLength = x.size() * (size_t)U;
    const size_t outputLength = decimate ? interpolatedLength / (size_t)D : interpolatedLength;

    std::vector<float> y;
    y.reserve (outputLength);

    // The decimator only evaluates every D-th interpolated sample, so the interpolated signal is
    // streamed through the decimator's history instead of being stored whole (it can be 640
    // times longer than the response).
    size_t uIndex = 0;
    auto emit = [&] (float u)
    {
        if (!decimate)
        {
            y.push_back (u);
            return;
        }
        auto& history = *decimatorHistory;
        const int w = history.writePositions[0];
        history.write (0, u);
        if (uIndex % (size_t)D == 0 && y.size() < outputLength)
        {
            const double* newest = history.data[0] + w + history.size; // u[uIndex - t] = newest[-t]
            y.push_back ((float)reversedDotProduct (decimation.data(), newest, 32 * D + 1));
        }
        ++uIndex;
    };

    for (float sample : x)
    {
        if (!interpolate)
        {
            emit (sample);
            continue;
        }
        auto& history = *interpolatorHistory;
        const int w = history.writePositions[0];
        history.write (0, sample);
        const double* newest = history.data[0] + w + history.size; // x[m - j] = newest[-j]
        for (int p = 0; p < U; ++p)
        {
            const double* taps = interpolation.data() + (size_t)p * tapsPerPhase;
            emit ((float)reversedDotProduct (taps, newest, tapsPerPhase));
        }
    }

    response = std::move (y);
}

void IRResampler::convert (std::vector<float>& response, const StoredRateChoice& choice)
{
    if (!choice.convert)
        return;
    const double storedLength = (double)response.size();
    changeSampleRate (response, choice.downFactor, choice.upFactor);
    if (choice.secondDownFactor != 1 || choice.secondUpFactor != 1)
        changeSampleRate (response, choice.secondDownFactor, choice.secondUpFactor);

    // An approximate ratio is off by at most 0.005 %, which over a long tail is a few samples;
    // the response gets the length it has at the host's own rate. The samples added or dropped
    // lie in the faded end of the response.
    if (choice.approximate)
        response.resize ((size_t)std::floor (storedLength * choice.hostRate / choice.baseRate), 0.0f);
}

void IRResampler::clearHistories()
{
    interpolatorHistory->clear();
    decimatorHistory->clear();
}

} // namespace QVT
