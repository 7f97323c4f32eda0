#include "LevelShaper.h"

#include <algorithm>
#include <cmath>

namespace nimbrel::irgen
{
namespace
{
double sumOfSquares (const std::vector<double>& x)
{
    double s = 0.0;
    for (double v : x)
        s += v * v;
    return s;
}

double absolutePeak (const std::vector<double>& x)
{
    double p = 0.0;
    for (double v : x)
        p = std::max (p, std::abs (v));
    return p;
}

void scale (std::vector<double>& x, double g)
{
    for (double& v : x)
        v *= g;
}
} // namespace

LevelShaper::LevelShaper (int sampleRate) : halfWidth (std::max (2, sampleRate / 1000)) {}

LevelShaper::Result LevelShaper::shape (std::vector<double>& x, double peak, double energy) const
{
    const size_t n = x.size();
    std::vector<double> totalDip (n, 0.0); // accumulated attenuation in nepers, for the report

    std::vector<double> bump ((size_t)(2 * halfWidth + 1));
    for (int k = -halfWidth; k <= halfWidth; ++k)
        bump[(size_t)(k + halfWidth)] = 0.5 + 0.5 * std::cos (3.141592653589793 * k / (halfWidth + 1));

    std::vector<double> dip (n);
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        scale (x, std::sqrt (energy / sumOfSquares (x)));
        if (absolutePeak (x) <= peak * 1.0000001)
            break;

        // Each offending sample asks for log(|x| / peak) at its own position; the dip is the
        // upper envelope of raised-cosine bumps of those depths, so it is smooth and covers
        // every request. A small margin makes the loop converge in a few rounds.
        std::fill (dip.begin(), dip.end(), 0.0);
        for (size_t i = 0; i < n; ++i)
        {
            const double a = std::abs (x[i]);
            if (a <= peak)
                continue;
            const double depth = std::log (a / peak) * 1.02;
            const size_t lo = i >= (size_t)halfWidth ? i - (size_t)halfWidth : 0;
            const size_t hi = std::min (n - 1, i + (size_t)halfWidth);
            for (size_t j = lo; j <= hi; ++j)
                dip[j] = std::max (dip[j], depth * bump[j + (size_t)halfWidth - i]);
        }
        for (size_t i = 0; i < n; ++i)
        {
            x[i] *= std::exp (-dip[i]);
            totalDip[i] += dip[i];
        }
    }

    // The peak is exact; the energy lands within a hair of its target.
    scale (x, peak / absolutePeak (x));

    Result r;
    const double audibleDip = 0.1 * std::log (10.0) / 20.0; // 0.1 dB in nepers
    size_t dipped = 0;
    double deepest = 0.0;
    for (double d : totalDip)
    {
        dipped += d > audibleDip ? 1 : 0;
        deepest = std::max (deepest, d);
    }
    r.maxDipDb = 20.0 * deepest / std::log (10.0);
    r.dippedFraction = n > 0 ? (double)dipped / (double)n : 0.0;
    return r;
}

} // namespace nimbrel::irgen
