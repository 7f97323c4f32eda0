// nimbrel_irgen --sources <manifest> <output folder>
//   Writes the sources the build makes from the manifest: PlateResponseTables.h, which the engine
//   reads, and PlateResponseData.S, which embeds the tables (each rewritten only when it changes).
// nimbrel_irgen <manifest> <output folder>
//   Synthesises the tables the manifest lists as raw little-endian float files (<symbol>.f32) for
//   the build to embed, draws their decay curves and a spectrogram as PNGs beside them, and last
//   writes their levels to PlateResponseLevels.txt.

#include "ResponseGenerator.h"
#include "TableFile.h"
#include "TableSet.h"
#include "TableSources.h"
#include "Plot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace nimbrel::irgen;

namespace
{
// The tails' decay curves at the first stored rate, and the spectrogram of the middle tail
// (3820 ms), which shows the plate's character: bright onset, high frequencies dying first.
bool drawPlots (const TableSet& set, const std::vector<std::vector<float>>& tails, const std::string& folder)
{
    // The image code and its fonts expect an initialised framework.
    juce::ScopedJuceInitialiser_GUI framework;
    const double rate = set.rates.front().hertz;
    juce::StringArray names;
    for (const auto& tail : set.tails)
        names.add (juce::String (tail.decayMs / 1000.0, 2) + " s tail");

    juce::Image curves (juce::Image::RGB, 1000, 560, true);
    {
        juce::Graphics g (curves);
        nimbrel::plot::drawDecayCurves (g, tails, names, rate, 10.0, curves.getBounds());
    }

    const auto& tail = tails[tails.size() / 2];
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

/** Writes text to path unless the file already holds it, so that what includes it is rebuilt
    only when it changes. */
bool writeIfChanged (const std::string& path, const std::string& text)
{
    std::ifstream existing (path, std::ios::binary);
    std::ostringstream held;
    held << existing.rdbuf();
    if (existing && held.str() == text)
        return true;
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file << text;
    return (bool)file;
}

int writeSources (const TableSet& set, const std::string& folder)
{
    for (const auto& [name, text] : {std::pair{"PlateResponseTables.h", TableSources::header (set)},
                                     std::pair{"PlateResponseData.S", TableSources::assembly (set)}})
    {
        if (!writeIfChanged (folder + "/" + name, text))
        {
            std::fprintf (stderr, "nimbrel_irgen: cannot write %s in %s\n", name, folder.c_str());
            return 1;
        }
    }
    return 0;
}

int writeTables (const TableSet& set, const std::string& folder)
{
    const auto start = std::chrono::steady_clock::now();
    const auto tables = set.tables();
    std::string levels;
    char line[256];
    std::vector<std::vector<float>> plotted;
    for (const auto& target : tables)
    {
        ResponseGenerator::Stats stats;
        const auto samples = ResponseGenerator::generate (target, &stats);
        if (!TableFile::write (folder + "/" + target.name + ".f32", samples))
        {
            std::fprintf (stderr, "nimbrel_irgen: cannot write %s in %s\n", target.name.c_str(), folder.c_str());
            return 1;
        }
        if (target.sampleRate == set.rates.front().hertz && target.tailIndex >= 0)
            plotted.push_back (samples);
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
            std::snprintf (line, sizeof (line), "%-22s %s %7zu samples, peak %.4f, sum of squares %8.3f\n",
                           target.name.c_str(), target.tailIndex >= 0 ? "    " : (first == 0 ? "left " : "right"),
                           channelLength, peak, energy);
            levels += line;
        }
        std::snprintf (line, sizeof (line), "%-22s peak dips up to %.2f dB, over 0.1 dB on %.3f %% of the samples\n",
                       "", stats.maxDipDb, 100.0 * stats.dippedFraction);
        levels += line;
    }
    std::fputs (levels.c_str(), stdout);

    if (!drawPlots (set, plotted, folder))
    {
        std::fprintf (stderr, "nimbrel_irgen: cannot write the plots in %s\n", folder.c_str());
        return 1;
    }
    // Written last, always: the build takes it as the sign that every table is there.
    std::ofstream summary (folder + "/PlateResponseLevels.txt", std::ios::binary | std::ios::trunc);
    if (!(summary << levels))
    {
        std::fprintf (stderr, "nimbrel_irgen: cannot write PlateResponseLevels.txt in %s\n", folder.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("nimbrel_irgen: %zu tables in %.1f s\n", tables.size(), seconds);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const bool sourcesOnly = argc == 4 && std::string (argv[1]) == "--sources";
    if (argc != 3 && !sourcesOnly)
    {
        std::fprintf (stderr, "usage: nimbrel_irgen [--sources] <manifest> <output folder>\n");
        return 2;
    }
    std::string error;
    const auto set = TableSet::read (argv[argc - 2], error);
    if (!set)
    {
        std::fprintf (stderr, "nimbrel_irgen: %s\n", error.c_str());
        return 1;
    }
    const std::string folder = argv[argc - 1];
    return sourcesOnly ? writeSources (*set, folder) : writeTables (*set, folder);
}
