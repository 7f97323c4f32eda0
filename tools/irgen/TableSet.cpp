/*
 * Parses the manifest line by line into rates and tails, checks the whole set once every line is
 * read, and expands it into one TableTarget per stored table. Each rate line carries the two
 * points of its tail energy law and its early-reflection levels. Each tail line carries a decay
 * time and one length per rate, in the order of the rates, and checkWhole enforces that order.
 * tables then pairs every rate with every tail and appends that rate's early-reflection table.
 */
#include "TableSet.h"

#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>

namespace nimbrel::irgen
{
namespace
{
/** Energy grows with decay time, a little slower than proportionally: a power law through the
    rate's two given points. */
double tailEnergy (const TableSet::Rate& rate, int decayMs)
{
    // The exponent is the log-log slope through the two points; read rejects equal energyMs, which
    // would divide by zero here. With (1000 ms, 10) and (4000 ms, 30) the exponent is ln 3 / ln 4
    // ≈ 0.79, so a 2000 ms tail gets 10 × 2^0.79 ≈ 17.3.
    const double exponent = std::log (rate.tailEnergy[1] / rate.tailEnergy[0]) /
                            std::log ((double)rate.energyMs[1] / (double)rate.energyMs[0]);
    return rate.tailEnergy[0] * std::pow (decayMs / (double)rate.energyMs[0], exponent);
}

std::string tailName (int rate, int decayMs)
{
    return "Tail_" + std::to_string (rate) + "_" + std::to_string (decayMs) + "ms_IR";
}

/** The checks that need the whole file: what the build and the engine rely on. */
std::string checkWhole (const TableSet& set)
{
    if (set.rates.empty() || set.tails.empty())
        return "needs at least one rate and one tail";
    for (size_t r = 0; r < set.rates.size(); ++r)
    {
        for (size_t i = 0; i < set.tails.size(); ++i)
        {
            const auto& tail = set.tails[i];
            if (tail.lengths.size() != set.rates.size())
                return "tail " + std::to_string (tail.decayMs) + " ms needs one length per rate";
            if (i > 0 && tail.decayMs <= set.tails[i - 1].decayMs)
                return "tails must run from the shortest decay to the longest";
            // At each rate, every tail's length is compared with the last tail's, which must be
            // the largest.
            if (tail.lengths[r] > set.tails.back().lengths[r])
                return "at " + std::to_string (set.rates[r].hertz) + " Hz the last tail must be the longest";
        }
    }
    return {};
}
} // namespace

std::optional<TableSet> TableSet::read (const std::string& path, std::string& error)
{
    std::ifstream file (path);
    if (!file)
    {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    TableSet set;
    std::string line;
    for (int number = 1; std::getline (file, line); ++number)
    {
        // Everything from '#' on is a comment; a line left empty is skipped below.
        std::istringstream fields (line.substr (0, line.find ('#')));
        // The classic locale keeps '.' as the decimal point whatever the user's locale.
        fields.imbue (std::locale::classic());
        std::string keyword;
        if (!(fields >> keyword))
            continue;
        bool ok = false;
        if (keyword == "rate")
        {
            Rate r;
            ok = (bool)(fields >> r.hertz >> r.tailPeak >> r.energyMs[0] >> r.tailEnergy[0] >> r.energyMs[1] >>
                        r.tailEnergy[1] >> r.earlyLength >> r.earlyPeak >> r.earlyEnergy[0] >> r.earlyEnergy[1]);
            ok = ok && r.hertz > 0 && r.earlyLength > 0 && r.energyMs[0] > 0 && r.energyMs[1] != r.energyMs[0];
            set.rates.push_back (r);
        }
        else if (keyword == "tail")
        {
            Tail t;
            ok = (bool)(fields >> t.decayMs) && t.decayMs > 0;
            for (int length; fields >> length;)
                t.lengths.push_back (length);
            // Lengths are read until extraction fails. Only reaching the end of the line counts,
            // so a stray word after them is an error.
            ok = ok && fields.eof();
            for (int length : t.lengths)
                ok = ok && length > 0;
            set.tails.push_back (t);
        }
        std::string rest;
        // An unknown keyword leaves ok false, and leftover fields after a rate line are rejected;
        // both are reported with the line number.
        if (!ok || fields >> rest)
        {
            error = path + ":" + std::to_string (number) + ": not a rate or tail line as the file's comments describe";
            return std::nullopt;
        }
    }
    error = checkWhole (set);
    if (!error.empty())
    {
        error = path + ": " + error;
        return std::nullopt;
    }
    return set;
}

std::vector<TableTarget> TableSet::tables() const
{
    std::vector<TableTarget> out;
    for (size_t r = 0; r < rates.size(); ++r)
    {
        const auto& rate = rates[r];
        for (size_t i = 0; i < tails.size(); ++i)
        {
            TableTarget t;
            t.name = tailName (rate.hertz, tails[i].decayMs);
            t.sampleRate = rate.hertz;
            t.length = tails[i].lengths[r];
            t.tailIndex = (int)i;
            t.decaySeconds = tails[i].decayMs / 1000.0;
            t.peak = rate.tailPeak;
            t.energy[0] = tailEnergy (rate, tails[i].decayMs);
            out.push_back (t);
        }
        TableTarget er;
        er.name = "ER_" + std::to_string (rate.hertz) + "_IR";
        er.sampleRate = rate.hertz;
        er.length = rate.earlyLength;
        er.peak = rate.earlyPeak;
        er.energy[0] = rate.earlyEnergy[0];
        er.energy[1] = rate.earlyEnergy[1];
        out.push_back (er);
    }
    return out;
}

} // namespace nimbrel::irgen
