#pragma once

#include <optional>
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
    int tailIndex = -1;        // the damper position, or -1 for the early reflections
    double decaySeconds = 0.0; // mid-band T60 a tail's name promises
    double peak = 0.0;         // absolute peak per channel
    double energy[2]{};        // sum of squares per channel (tails use [0])
};

/** The stored responses as the manifest (dsp/ir/PlateResponses.txt) lists them. */
struct TableSet
{
    struct Rate
    {
        int hertz = 0;
        double tailPeak = 0.0;
        int energyMs[2]{};       // two decay times ...
        double tailEnergy[2]{};  // ... and the sums of squares the tail energy law runs through
        int earlyLength = 0;     // samples per channel
        double earlyPeak = 0.0;  // per channel
        double earlyEnergy[2]{}; // left, right
    };
    struct Tail
    {
        int decayMs = 0;
        std::vector<int> lengths; // samples, one per rate in the order of rates
    };

    std::vector<Rate> rates;
    std::vector<Tail> tails; // in damper order

    /** Reads a manifest. On a malformed one, nullopt and error says where and why. */
    static std::optional<TableSet> read (const std::string& path, std::string& error);

    /** Every table in the order it is generated and embedded: per rate, its tails, then its
        early reflections. */
    std::vector<TableTarget> tables() const;
};

} // namespace nimbrel::irgen
