#pragma once

#include <functional>
#include <cstddef>
#include <vector>

namespace nimbrel::irgen
{
/** Gives a stationary signal a frequency-dependent exponential decay: the signal's short-time
    spectrum (sqrt-Hann frames, 75 % overlap, weighted overlap-add) is multiplied by
    e^{-sigma(f) t} at each frame's centre time t. Applied to an undamped sum of modes, each mode
    comes out decaying at the rate of its own frequency, since sigma varies slowly across a frame's
    bandwidth, and the overlapping frames turn the per-frame steps back into a smooth exponential.
    The input is taken as silent before sample 0. */
class DecayShaper
{
public:
    DecayShaper (int sampleRate, std::function<double (double)> sigmaOfFrequency);

    /** The first `length` samples of the decaying signal (input must hold at least that many). */
    std::vector<double> apply (const std::vector<double>& input, size_t length) const;

private:
    int rate;
    int frameSize;
    std::vector<double> sigmaPerBin;
};

} // namespace nimbrel::irgen
