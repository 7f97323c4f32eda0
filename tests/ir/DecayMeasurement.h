#pragma once

#include <cstddef>
#include <vector>

namespace nimbrel::test
{
/** Room-acoustics measures of an impulse response, written from their textbook definitions so
    the tests judge the stored plates independently of how they were made. */
struct DecayMeasurement
{
    /** The response's octave band around centreHz: two band-pass biquads (Q = sqrt 2) run over
        the time-reversed response, so the filters' own ringing lands before the decay, not on it. */
    static std::vector<double> octaveBand (const float* response, size_t length, double sampleRate, double centreHz);

    /** Schroeder's backward-integrated energy decay curve in dB, 0 dB at the start. */
    static std::vector<double> energyDecayCurve (const std::vector<double>& x);

    /** Reverberation time in seconds: least-squares line through the decay curve between
        startDb and endDb (e.g. -5 and -35 for T30), extrapolated to 60 dB. */
    static double decayTime (const std::vector<double>& edcDb, double sampleRate, double startDb, double endDb);

    /** T30-based T60 of the octave band (the common "T60"). */
    static double bandDecayTime (const float* response, size_t length, double sampleRate, double centreHz);

    /** Early decay time of the octave band: the 0 to -10 dB slope, extrapolated to 60 dB. */
    static double bandEarlyDecayTime (const float* response, size_t length, double sampleRate, double centreHz);

    /** Normalised echo density (Abel and Huang): per 20 ms Hann window, the weighted share of
        samples outside one standard deviation, divided by that share for Gaussian noise.
        1 means noise-like density; sparse echoes give values near 0. One value per millisecond. */
    static std::vector<double> echoDensity (const float* response, size_t length, double sampleRate);
};

} // namespace nimbrel::test
