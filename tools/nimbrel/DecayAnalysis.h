#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace QVT::Cli
{
/** The decay of one octave band of an impulse response. */
struct BandDecay
{
    double centreHz = 0.0;
    std::vector<float> curveDb; // energy still to come, in dB relative to the total (0 dB at the start)
    double decaySeconds = -1.0; // time to fall by 60 dB, extrapolated; negative when not measurable
};

/** Schroeder's backward-integrated energy of the channels together, in dB relative to the total. */
std::vector<float> energyDecayCurve (const juce::AudioBuffer<float>& response);

/** Time to fall by 60 dB, from the slope of the curve between -5 and -35 dB (or -5 and -25 dB
    when it never reaches -35 dB); negative when the curve never reaches -25 dB. */
double decayTimeSeconds (const std::vector<float>& curveDb, double sampleRate);

/** Energy decay of the octave bands from 125 Hz to 8 kHz (those below 0.4 times the sample rate). */
std::vector<BandDecay> octaveBandDecays (const juce::AudioBuffer<float>& response, double sampleRate);

/** Seconds after fromSample until the short-term level (50 ms RMS) has fallen 60 dB below its
    level just before fromSample; negative when it never does within the buffer. */
double decayAfter (const juce::AudioBuffer<float>& buffer, int fromSample, double sampleRate);

} // namespace QVT::Cli
