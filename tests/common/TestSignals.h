#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nimbrel::test
{
/** The test signal of the tests and the benchmarks: fixed-seed white noise, uniform in
    [-amplitude, amplitude), from a xorshift generator (the same numbers on every machine). */
template <typename Sample = float>
std::vector<Sample> noise (size_t length, uint32_t seed, double amplitude = 1.0)
{
    std::vector<Sample> out (length);
    uint32_t state = seed * 2654435761u + 1u;
    for (auto& x : out)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        x = (Sample)(amplitude * ((double)state / 2147483648.0 - 1.0));
    }
    return out;
}

/** Returned by firstMismatch when everything matches. */
constexpr size_t none = ~size_t (0);

/** The comparison of the tests: the index of the first sample, from `from` on, where actual and
    expected differ by more than relativeTolerance * (1 + |expected|) (exactly, at 0; not a number
    never matches), the shorter length when only the lengths differ, or `none`. */
template <typename A, typename B>
size_t firstMismatch (const std::vector<A>& actual, const std::vector<B>& expected, size_t from = 0,
                      double relativeTolerance = 0.0)
{
    const size_t n = std::min (actual.size(), expected.size());
    for (size_t i = from; i < n; ++i)
    {
        const auto a = (double)actual[i], e = (double)expected[i];
        if (relativeTolerance == 0.0 ? !(a == e) : !(std::abs (a - e) <= relativeTolerance * (1.0 + std::abs (e))))
            return i;
    }
    return actual.size() == expected.size() ? none : n;
}

/** How far a signal is from a reference over samples [from, to) of every channel. */
struct Difference
{
    double largest = 0.0; ///< the largest |a − b|
    double peak = 0.0;    ///< the largest |b|, the reference's peak
    /** The largest difference in parts of the reference's peak. */
    double relative() const { return largest / peak; }
};

/** The comparison of two multichannel signals, a against the reference b: anything indexed as
    signal[channel][sample] (vectors of channels, or views of an audio buffer), b's channel count. */
template <typename Channels>
Difference difference (const Channels& a, const Channels& b, size_t from, size_t to)
{
    Difference d;
    for (size_t ch = 0; ch < b.size(); ++ch)
        for (size_t n = from; n < to; ++n)
        {
            d.peak = std::max (d.peak, std::abs ((double)b[ch][n]));
            d.largest = std::max (d.largest, std::abs ((double)a[ch][n] - (double)b[ch][n]));
        }
    return d;
}

/** The first of samples 0 .. length − 1 at which some channel of a differs from b's by more than
    `rounding` (exactly, at 0), or `none`. Channels as for difference. */
template <typename Channels>
size_t firstDifference (const Channels& a, const Channels& b, size_t length, double rounding = 0.0)
{
    for (size_t n = 0; n < length; ++n)
        for (size_t ch = 0; ch < b.size(); ++ch)
            if (std::abs ((double)a[ch][n] - (double)b[ch][n]) > rounding)
                return n;
    return none;
}

/** y[n] = sum x[n − k]·h[k] in double, for n < x.size(): the O(N·M) oracle. */
inline std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t k = 0; k < h.size(); ++k)
    {
        if (h[k] == 0.0f)
            continue;
        for (size_t n = k; n < x.size(); ++n)
            y[n] += static_cast<double> (x[n - k]) * h[k];
    }
    return y;
}

/** Feeds x to process (input, output, n) in calls whose lengths cycle through `splits`. */
template <typename Convolver>
std::vector<float> runInCalls (Convolver& c, const std::vector<float>& x, const std::vector<size_t>& splits)
{
    std::vector<float> y (x.size(), 0.0f);
    size_t pos = 0;
    for (size_t call = 0; pos < x.size(); ++call)
    {
        const size_t n = std::min (splits[call % splits.size()], x.size() - pos);
        c.process (x.data() + pos, y.data() + pos, n);
        pos += n;
    }
    return y;
}

} // namespace nimbrel::test
