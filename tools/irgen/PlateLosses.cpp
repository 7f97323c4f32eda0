#include "PlateLosses.h"

#include <cmath>

namespace nimbrel::irgen
{
namespace
{
constexpr double midFrequency = 707.0;
constexpr double steelLossFloor = 0.12;   // 1/s
constexpr double steelLossSlope = 2.4e-8; // 1/s per Hz^2: +1.5 1/s at 8 kHz

double damperShape (double f)
{
    return 1.0 + 0.04 / (1.0 + (f / 250.0) * (f / 250.0));
}

double steelLoss (double f)
{
    return steelLossFloor + steelLossSlope * f * f;
}
} // namespace

double PlateLosses::decayRate (double frequency, double midDecaySeconds)
{
    // T60 = 2 s gives 3.454 /s. The steel loses 0.132 /s at 707 Hz and damperShape there is
    // 1.0044, so the damper comes out at 3.307 and sigma(707) returns to 3.454.
    const double midRate = 3.0 * std::log (10.0) / midDecaySeconds;
    const double damper = (midRate - steelLoss (midFrequency)) / damperShape (midFrequency);
    return damper * damperShape (frequency) + steelLoss (frequency);
}

} // namespace nimbrel::irgen
