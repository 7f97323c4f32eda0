#include "ResponseGenerator.h"

#include "DecayAnalysis.h"
#include "DecayShaper.h"
#include "EarlyReflections.h"
#include "LevelShaper.h"
#include "ModalSum.h"
#include "PlateLosses.h"
#include "PlateModel.h"

#include <cmath>

namespace nimbrel::irgen
{
namespace
{
constexpr double highestMode = 20000.0;

const PlateModel& thePlate()
{
    static const PlateModel plate (PlateModel::Parameters{}, highestMode);
    return plate;
}

/** A 10 ms raised-cosine fade over the last samples, so a tail ends without a step. */
void fadeEnd (std::vector<double>& x, int sampleRate)
{
    const size_t fade = std::min (x.size(), (size_t)(sampleRate / 100));
    for (size_t i = 0; i < fade; ++i)
        x[x.size() - 1 - i] *= 0.5 - 0.5 * std::cos (3.14159265358979323846 * (double)i / (double)fade);
}

std::vector<double> decayingTail (const std::vector<double>& undamped, int sampleRate, double midDecay)
{
    auto x = DecayShaper (sampleRate, [midDecay] (double f) { return PlateLosses::decayRate (f, midDecay); })
                 .apply (undamped, undamped.size());
    fadeEnd (x, sampleRate);
    return x;
}

/** The loss law puts the mid band on the named time for an ideal exponential; a particular set
    of modes beats a little faster or slower. Measuring the result and correcting the damper
    twice lands the measured mid-band T30 on the name. */
std::vector<double> synthesiseTail (const TableTarget& target)
{
    const auto undamped = ModalSum (thePlate(), 0, target.sampleRate).render ((size_t)target.length);
    double design = target.decaySeconds;
    auto x = decayingTail (undamped, target.sampleRate, design);
    for (int pass = 0; pass < 2; ++pass)
    {
        design *= target.decaySeconds / analysis::midDecayTime (x, target.sampleRate);
        x = decayingTail (undamped, target.sampleRate, design);
    }
    return x;
}
} // namespace

std::vector<float> ResponseGenerator::generate (const TableTarget& target, Stats* stats)
{
    std::vector<std::vector<double>> channels;
    if (target.tailIndex >= 0)
        channels.push_back (synthesiseTail (target));
    else
        channels = EarlyReflections (thePlate(), target.sampleRate)
                       .synthesise ((size_t)target.length, target.peak, target.energy);

    std::vector<float> out;
    Stats combined;
    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        auto& x = channels[ch];
        const auto r = LevelShaper (target.sampleRate).shape (x, target.peak, target.energy[ch]);
        combined.maxDipDb = std::max (combined.maxDipDb, r.maxDipDb);
        combined.dippedFraction = std::max (combined.dippedFraction, r.dippedFraction);
        x[0] = 0.0;
        for (double v : x)
            out.push_back ((float)v);
    }
    if (stats != nullptr)
        *stats = combined;
    return out;
}

} // namespace nimbrel::irgen
