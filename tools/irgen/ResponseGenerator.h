#pragma once

#include "TableSet.h"

#include <vector>

namespace nimbrel::irgen
{
/** Synthesises one stored table: a plate tail (mono) or the early reflections (planar stereo). */
class ResponseGenerator
{
public:
    struct Stats
    {
        double maxDipDb = 0.0;
        double dippedFraction = 0.0; // share of samples dipped by more than 0.1 dB
    };

    /** Deterministic: the same target always gives the same samples. */
    static std::vector<float> generate (const TableTarget& target, Stats* stats = nullptr);
};

} // namespace nimbrel::irgen
