#pragma once

#include "Biquad.h"

/** The fixed filters of the reverb engine, designed for a sample rate in Hz. Every design first
    limits its frequency to 0.995 x Nyquist, so low sample rates give stable filters. */
namespace QVT::FilterDesign
{
/** Second-order high-pass, Q = 1/sqrt 2, on the mono signal entering the convolvers. */
Biquad bassCut (double frequency, double sampleRate);

/** The wet signal's tone: a 4.34 dB cut below 53.9 Hz, an 11.5 dB dip at 129 Hz and a
    first-order shelf rising 20 dB above 1560 Hz. */
Biquad wetLowShelfCut (double sampleRate);
Biquad wetPeakDip (double sampleRate);
Biquad wetHighShelf (double sampleRate);

/** 2 Hz low-pass that smooths the meter (run in direct form I). */
Biquad meterLowPass (double sampleRate);

} // namespace QVT::FilterDesign
