#include "ResponseGenerator.h"

#include "LevelShaper.h"
#include "Random.h"

#include <cmath>

namespace nimbrel::irgen
{
std::vector<float> ResponseGenerator::generate (const TableTarget& target, Stats* stats)
{
    const int channels = target.tailIndex < 0 ? 2 : 1;
    std::vector<float> out;
    for (int ch = 0; ch < channels; ++ch)
    {
        Random random ((uint64_t) target.sampleRate * 100 + (uint64_t) (target.tailIndex + 1) * 10 + (uint64_t) ch);
        const double seconds = target.tailIndex < 0 ? 0.03 : target.decaySeconds;
        std::vector<double> x ((size_t) target.length);
        for (size_t n = 1; n < x.size(); ++n)
            x[n] = random.gaussian() * std::exp (-6.907755 * (double) n / target.sampleRate / seconds);
        const auto r = LevelShaper (target.sampleRate).shape (x, target.peak, target.energy[ch]);
        if (stats != nullptr)
            *stats = { r.maxDipDb, r.dippedFraction };
        x[0] = 0.0;
        for (double v : x)
            out.push_back ((float) v);
    }
    return out;
}

} // namespace nimbrel::irgen
