#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace nimbrel::test
{
/** Fixed-seed uniform noise in [−1, 1). */
inline std::vector<float> noise (size_t length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v (length);
    for (auto& x : v)
        x = dist (rng);
    return v;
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
