#include "TailLength.h"

#include <algorithm>

namespace QVT::Cli
{
double damperDecaySeconds (int damperIndex) noexcept
{
    // The decay times the ten plate responses are made for.
    static constexpr double decay[] = {0.47, 1.1, 1.8, 2.48, 3.15, 3.82, 4.5, 5.16, 5.83, 6.5};
    return decay[std::clamp (damperIndex, 0, 9)];
}

double defaultTailSeconds (int damperIndex, double preDelayMilliseconds) noexcept
{
    constexpr double earlyReflections = 0.1;
    constexpr double margin = 0.25;
    return 1.5 * damperDecaySeconds (damperIndex) + earlyReflections + std::max (0.0, preDelayMilliseconds) / 1000.0 +
           margin;
}

} // namespace QVT::Cli
