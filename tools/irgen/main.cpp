// nimbrel_irgen <output folder>
// Synthesises the 22 plate response tables as raw little-endian float files (<symbol>.f32) for
// the build to embed, and draws their decay curves and a spectrogram as PNGs beside them.

#include "ResponseGenerator.h"
#include "TableSet.h"
#include "TableFile.h"
#include "Plot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

using namespace nimbrel::irgen;

namespace
{
// The ten tails' decay curves, and the spectrogram of tail 5 (3820 ms), which shows the plate's
// character: bright onset, high frequencies dying first.
bool drawPlots (const std::vector<std::vector<float>>& tails, const std::string& folder)
{
    // The image code and its fonts expect an initialised framework.
    juce::ScopedJuceInitialiser_GUI framework;
    constexpr double rate = 44100.0;
    juce::StringArray names;
    for (const auto& target : allTables())
        if (target.sampleRate == 44100 && target.tailIndex >= 0)
            names.add (juce::String (target.decaySeconds, 2) + " s tail");

    juce::Image curves (juce::Image::RGB, 1000, 560, true);
    {
        juce::Graphics g (curves);
        nimbrel::plot::drawDecayCurves (g, tails, names, rate, 10.0, curves.getBounds());
    }

    const auto& tail = tails[5];
    juce::AudioBuffer<float> response (1, (int)tail.size());
    response.copyFrom (0, 0, tail.data(), (int)tail.size());
    juce::Image spectrogram (juce::Image::RGB, 1000, 400, true);
    {
        juce::Graphics g (spectrogram);
        nimbrel::plot::drawSpectrogram (g, response, rate, response.getNumSamples(), spectrogram.getBounds(), true);
        nimbrel::plot::drawTimeAxis (g, response.getNumSamples() / rate, spectrogram.getBounds());
    }

    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (folder));
    return nimbrel::plot::savePng (curves, out.getChildFile ("tail_decay_curves.png")).isEmpty() &&
           nimbrel::plot::savePng (spectrogram, out.getChildFile ("tail_spectrogram.png")).isEmpty();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: nimbrel_irgen <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const auto start = std::chrono::steady_clock::now();

    std::vector<std::vector<float>> tails44100;
    for (const auto& target : allTables())
    {
        ResponseGenerator::Stats stats;
        const auto samples = ResponseGenerator::generate (target, &stats);
        if (!TableFile::write (folder + "/" + target.name + ".f32", samples))
        {
            std::fprintf (stderr, "nimbrel_irgen: cannot write %s in %s\n", target.name.c_str(), folder.c_str());
            return 1;
        }
        if (target.sampleRate == 44100 && target.tailIndex >= 0)
            tails44100.push_back (samples);
        // Per channel: the early-reflection tables hold left then right.
        const size_t channelLength = (size_t)target.length;
        for (size_t first = 0; first < samples.size(); first += channelLength)
        {
            double peak = 0.0, energy = 0.0;
            for (size_t i = first; i < first + channelLength; ++i)
            {
                peak = std::max (peak, (double)std::abs (samples[i]));
                energy += (double)samples[i] * samples[i];
            }
            std::printf ("%-22s %s %7zu samples, peak %.4f, sum of squares %8.3f\n", target.name.c_str(),
                         target.tailIndex >= 0 ? "    " : (first == 0 ? "left " : "right"), channelLength, peak,
                         energy);
        }
        std::printf ("%-22s peak dips up to %.2f dB, over 0.1 dB on %.3f %% of the samples\n", "", stats.maxDipDb,
                     100.0 * stats.dippedFraction);
    }

    if (!drawPlots (tails44100, folder))
    {
        std::fprintf (stderr, "nimbrel_irgen: cannot write the plots in %s\n", folder.c_str());
        return 1;
    }

    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("nimbrel_irgen: 22 tables in %.1f s\n", seconds);
    return 0;
}
