#pragma once

#include <cstddef>
#include <vector>

namespace nimbrel::irgen
{
/** The generator's view of a decay: octave bands, Schroeder curves and T30, used to calibrate
    the damper against the times in the tails' names and to draw the plots. */
struct DecayAnalysis
{
    /** Octave band around centreHz (two band-pass biquads, Q = sqrt 2, run backwards in time). */
    static std::vector<double> octaveBand (const std::vector<double>& x, double sampleRate, double centreHz);

    /** Schroeder backward integral in dB, 0 dB at the start. */
    static std::vector<double> energyDecayCurve (const std::vector<double>& x);

    /** T60 from the -5 to -35 dB part of a decay curve. */
    static double t30 (const std::vector<double>& edcDb, double sampleRate);

    /** Mean T30 of the 500 Hz and 1 kHz octave bands. */
    static double midDecayTime (const std::vector<double>& x, double sampleRate);
};

} // namespace nimbrel::irgen
