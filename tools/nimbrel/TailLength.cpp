#include "TailLength.h"

#include "ir/ImpulseResponses.h"

#include <algorithm>

namespace QVT::Cli
{
double damperDecaySeconds (int damperIndex) noexcept
{
    // The decay time the damper's plate response is made for.
    return IR::tailDecayMilliseconds (std::clamp (damperIndex, 0, IR::numTails - 1)) / 1000.0;
}

double defaultTailSeconds (int damperIndex, double preDelayMilliseconds) noexcept
{
    constexpr double earlyReflections = 0.1;
    constexpr double margin = 0.25;
    return 1.5 * damperDecaySeconds (damperIndex) + earlyReflections + std::max (0.0, preDelayMilliseconds) / 1000.0 +
           margin;
}

} // namespace QVT::Cli
