#pragma once

#include "PlateResponseTables.h" // generated from PlateResponses.txt: the tables, their decays and lengths

#include <cstddef>

/** The plate responses built into the program, produced by tools/irgen at build time.
    Each table is contiguous little-endian 32-bit floats; every table starts with 0.0.
    The early-reflection tables are planar stereo: the left channel, then the right. */
extern "C"
{
    /** {unit-gain channel selector (0: left, else right), attenuation of the other channel in dB}. */
    extern const float gainCorrect[2];
}

namespace QVT::IR
{
/** A view of one stored response; {nullptr, 0} for arguments that name no table. */
struct Table
{
    const float* data;
    size_t length;
};

/** Number of plate tails, one per damper position, shortest decay first. */
constexpr int numTails = stored::numTails;

/** The engine sizes every tail convolver on the last tail and later loads the others into them,
    which must never need more room. */
constexpr bool lastTailIsLongest()
{
    for (int r = 0; r < stored::numRates; ++r)
        for (int i = 0; i < numTails; ++i)
            if (stored::tailLengths[r][i] > stored::tailLengths[r][numTails - 1])
                return false;
    return true;
}
static_assert (lastTailIsLongest(), "at each stored rate the last tail must be the longest");

/** Decay time in milliseconds that tail index carries in its name (470 ... 6500). */
int tailDecayMilliseconds (int index);

/** Mono tail `index` (0 .. numTails - 1) stored for baseRate 44100 or 48000. Any thread; no allocation. */
Table tail (int baseRate, int index);

/** One 100 ms channel (0 = left, 1 = right) of the early reflections stored for baseRate. */
Table earlyReflections (int baseRate, int channel);

} // namespace QVT::IR
