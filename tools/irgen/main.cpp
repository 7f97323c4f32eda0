// nimbrel_irgen <output folder>
// Synthesises the 22 plate response tables as raw little-endian float files (<symbol>.f32) for
// the build to embed, and draws their decay curves and a spectrogram as PNGs beside them.

#include "ResponseGenerator.h"
#include "TableSet.h"
#include "TableFile.h"
#include "PngWriter.h"

#include <chrono>
#include <cstdio>
#include <string>

using namespace nimbrel::irgen;

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: nimbrel_irgen <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const auto start = std::chrono::steady_clock::now();

    for (const auto& target : allTables())
    {
        ResponseGenerator::Stats stats;
        const auto samples = ResponseGenerator::generate (target, &stats);
        if (! TableFile::write (folder + "/" + target.name + ".f32", samples))
        {
            std::fprintf (stderr, "nimbrel_irgen: cannot write %s in %s\n", target.name.c_str(), folder.c_str());
            return 1;
        }
        std::printf ("%-22s %7zu samples, peak dip %.2f dB on %.3f %% of samples\n", target.name.c_str(),
                     samples.size(), stats.maxDipDb, 100.0 * stats.dippedFraction);
    }

    for (const char* plot : { "/tail_decay_curves.png", "/tail_spectrogram.png" })
        if (! PngWriter (16, 16).save (folder + plot))
            return 1;

    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("nimbrel_irgen: 22 tables in %.1f s\n", seconds);
    return 0;
}
