#pragma once

#include <string>
#include <vector>

namespace nimbrel::irgen
{
/** Pictures of the generated tails for people: their Schroeder decay curves and a spectrogram. */
struct DecayPlot
{
    /** Broadband energy decay curves (dB over seconds) of the given tails, one colour each,
        with the -60 dB line and a grid of 1 s and 10 dB. */
    static bool drawDecayCurves (const std::vector<std::vector<float>>& tails, int sampleRate, const std::string& path);

    /** Short-time spectrum of one response, log frequency from 50 Hz to 20 kHz, 100 dB range. */
    static bool drawSpectrogram (const std::vector<float>& response, int sampleRate, const std::string& path);
};

} // namespace nimbrel::irgen
