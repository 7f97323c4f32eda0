#include "TableSet.h"

#include <cmath>

namespace nimbrel::irgen
{
namespace
{
constexpr int decayMs[10] = {470, 1100, 1800, 2480, 3150, 3820, 4500, 5160, 5830, 6500};
constexpr int lengths44100[10] = {41663, 133630, 189667, 202893, 249518, 256126, 287874, 329488, 372452, 396854};
constexpr int lengths48000[10] = {45344, 145445, 206429, 220825, 271569, 278762, 313320, 358609, 405378, 480033};

/** Energy grows with decay time, a little slower than proportionally: a power law through the
    levels of the shortest and the longest tail. */
double tailEnergy (double shortest, double longest, int index)
{
    const double exponent = std::log (longest / shortest) / std::log (6500.0 / 470.0);
    return shortest * std::pow (decayMs[index] / 470.0, exponent);
}
} // namespace

std::vector<TableTarget> allTables()
{
    std::vector<TableTarget> tables;
    for (int rate : {44100, 48000})
    {
        for (int i = 0; i < 10; ++i)
        {
            TableTarget t;
            t.name = "Tail_" + std::to_string (rate) + "_" + std::to_string (decayMs[i]) + "ms_IR";
            t.sampleRate = rate;
            t.length = rate == 44100 ? lengths44100[i] : lengths48000[i];
            t.tailIndex = i;
            t.decaySeconds = decayMs[i] / 1000.0;
            t.peak = rate == 44100 ? 0.8913 : 0.7665;
            t.energy[0] = rate == 44100 ? tailEnergy (120.0, 1320.0, i) : tailEnergy (94.0, 1018.0, i);
            tables.push_back (t);
        }
        TableTarget er;
        er.name = "ER_" + std::to_string (rate) + "_IR";
        er.sampleRate = rate;
        er.length = rate / 10;
        er.peak = 0.05;
        er.energy[0] = rate == 44100 ? 1.2 : 1.28;
        er.energy[1] = rate == 44100 ? 0.85 : 0.74;
        tables.push_back (er);
    }
    return tables;
}

} // namespace nimbrel::irgen
