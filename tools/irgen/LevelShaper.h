#pragma once

#include <vector>

namespace nimbrel::irgen
{
/** Brings a response to a fixed peak and a fixed sum of squares at once.

    A natural decay scaled to its peak carries less energy than wanted: its crest factor is a few
    dB too high. Rather than clipping, the few highest peaks get a smooth gain dip (a raised-cosine
    bump in log gain, about 2 ms wide) just deep enough to bring them to the peak, and the whole
    response is rescaled to the energy; repeated until both hold. */
class LevelShaper
{
public:
    struct Result
    {
        double maxDipDb = 0.0;       // deepest gain reduction applied
        double dippedFraction = 0.0; // share of samples whose gain dropped by more than 0.1 dB
    };

    explicit LevelShaper (int sampleRate);

    Result shape (std::vector<double>& x, double peak, double energy) const;

private:
    int halfWidth; // samples either side of a peak that share its dip
};

} // namespace nimbrel::irgen
