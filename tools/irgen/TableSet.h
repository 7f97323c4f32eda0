#pragma once

#include <string>
#include <vector>

namespace nimbrel::irgen
{
/** What one stored table must be: its symbol name, rate, length and levels. */
struct TableTarget
{
    std::string name; // exported symbol and file stem
    int sampleRate = 0;
    int length = 0;            // samples per channel
    int tailIndex = -1;        // 0..9, or -1 for the early reflections
    double decaySeconds = 0.0; // mid-band T60 a tail's name promises
    double peak = 0.0;         // absolute peak per channel
    double energy[2]{};        // sum of squares per channel (tails use [0])
};

/** The 22 tables in the order they are generated and embedded. */
std::vector<TableTarget> allTables();

} // namespace nimbrel::irgen
