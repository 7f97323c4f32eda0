/*
 * Hands out read-only views into the generated plate response tables by stored rate and index,
 * returning {nullptr, 0} whenever the rate, tail index or channel names no table.
 */
#include "ImpulseResponses.h"

extern "C" const float gainCorrect[2] = {1.0f, 0.325059f};

namespace QVT::IR
{
namespace
{
/** The place of a stored rate in the generated tables, or -1. */
int rateIndex (int baseRate)
{
    // Only an exact match with a stored rate counts; any other rate yields -1.
    for (int r = 0; r < stored::numRates; ++r)
        if (stored::rates[r] == baseRate)
            return r;
    return -1;
}
} // namespace

int tailDecayMilliseconds (int index)
{
    return index >= 0 && index < numTails ? stored::decayMilliseconds[index] : 0;
}

Table tail (int baseRate, int index)
{
    const int r = rateIndex (baseRate);
    if (r < 0 || index < 0 || index >= numTails)
        return {nullptr, 0};
    return {stored::tails[r][index], stored::tailLengths[r][index]};
}

Table earlyReflections (int baseRate, int channel)
{
    const int r = rateIndex (baseRate);
    if (r < 0 || channel < 0 || channel > 1)
        return {nullptr, 0};
    const size_t length = stored::earlyLengths[r];
    // Planar stereo: the right channel begins one channel length after the left.
    return {stored::earlyReflections[r] + (size_t)channel * length, length};
}

} // namespace QVT::IR
