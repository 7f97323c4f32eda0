#pragma once

#include <cstddef>
#include <vector>

namespace nimbrel::analysis
{
/** Channels of one signal, all of the same length. */
using Channels = std::vector<std::vector<double>>;

/** Octave band around centreHz: a constant-Q band-pass (Q = sqrt 2, 0 dB at the centre) run twice
    for steeper skirts, backwards in time, so that the filter's own ringing lands before the
    response instead of lengthening its decay (which would bias short decays in the low bands). */
std::vector<double> octaveBand (const std::vector<double>& x, double sampleRate, double centreHz);

/** Schroeder's backward-integrated energy in dB relative to the total (0 dB at the start; silence
    reads -300 dB). The channels' energies are summed. */
std::vector<double> energyDecayCurve (const std::vector<double>& x);
std::vector<double> energyDecayCurve (const Channels& channels);

/** Time to fall by 60 dB, from a least-squares line through the curve between -5 and -35 dB (or
    -5 and -25 dB when it never reaches -35 dB); negative when it never reaches -25 dB. */
double decayTime (const std::vector<double>& curveDb, double sampleRate);

/** Mean decay time of the 500 Hz and 1 kHz octave bands of a mono response. */
double midDecayTime (const std::vector<double>& x, double sampleRate);

/** The decay of one octave band of a response. */
struct BandDecay
{
    double centreHz = 0.0;
    std::vector<double> curveDb; // energy decay curve of the band
    double decaySeconds = -1.0;  // negative when not measurable
};

/** Energy decay of the octave bands from 125 Hz to 8 kHz (those below 0.4 times the sample rate). */
std::vector<BandDecay> octaveBandDecays (const Channels& response, double sampleRate);

/** Seconds after fromSample until the short-term level (50 ms RMS) has fallen 60 dB below its
    level just before fromSample; negative when it never does within the signal. */
double decayAfter (const Channels& signal, size_t fromSample, double sampleRate);

} // namespace nimbrel::analysis
