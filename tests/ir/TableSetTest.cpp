/*
 * Checks TableSet::read, which parses a manifest of rate and tail lines into the list of tables to
 * generate. manifestFile writes the text to its own file in the system temp folder and returns the
 * path for read. The first test checks the order and fields of the tables produced; the second
 * feeds malformed lists and a missing file, expecting no value and an error that gives the reason
 * and, for a bad line, its number.
 */
#include "TableSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
using nimbrel::irgen::TableSet;

std::string manifestFile (const std::string& name, const std::string& text)
{
    // Each case name gets its own file, which is rewritten on every run.
    const auto path = std::filesystem::temp_directory_path() / ("nimbrel_manifest_" + name + ".txt");
    // The temporary stream is flushed and closed at the end of this statement, before read opens
    // the file.
    std::ofstream (path) << text;
    return path.string();
}

const std::string twoRates = "rate 44100 0.9 470 120 6500 1320 4410 0.05 1.2 0.85 # a comment\n"
                             "rate 48000 0.8 470 94 6500 1018 4800 0.05 1.28 0.74\n\n";
} // namespace

TEST (TableSet, readsRatesAndTailsIntoTheTablesToGenerate)
{
    std::string error;
    // A tail line is its decay in milliseconds, then one length per rate in rate-line order: 300
    // for 44100 and 330 for 48000.
    const auto set = TableSet::read (manifestFile ("good", twoRates + "tail 470 100 110\ntail 6500 300 330\n"), error);
    ASSERT_TRUE (set.has_value()) << error;
    const auto tables = set->tables();
    // Two rates, each with two tails plus one early-reflection table, make 6.
    ASSERT_EQ (tables.size(), 6u);
    // Per rate: its tails in damper order, then its early reflections.
    EXPECT_EQ (tables[1].name, "Tail_44100_6500ms_IR");
    EXPECT_EQ (tables[1].tailIndex, 1);
    EXPECT_EQ (tables[1].length, 300);
    EXPECT_EQ (tables[1].decaySeconds, 6.5);
    EXPECT_EQ (tables[2].name, "ER_44100_IR");
    EXPECT_EQ (tables[2].tailIndex, -1);
    EXPECT_EQ (tables[2].length, 4410);
    EXPECT_EQ (tables[4].name, "Tail_48000_6500ms_IR");
    EXPECT_EQ (tables[4].length, 330);
    EXPECT_EQ (tables[4].peak, 0.8);
    // The energy law runs through the rate's two points.
    EXPECT_DOUBLE_EQ (tables[3].energy[0], 94.0);
    EXPECT_DOUBLE_EQ (tables[4].energy[0], 1018.0);
    EXPECT_EQ (tables[5].energy[1], 0.74);
}

// A mistake in the list stops irgen, and so the build, with the place and the reason.
TEST (TableSet, refusesAMalformedListSayingWhy)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"lengthMissing", twoRates + "tail 470 100\n", "one length per rate"},
        {"lastNotLongest", twoRates + "tail 470 100 110\ntail 6500 90 330\n", "last tail must be the longest"},
        {"decaysOutOfOrder", twoRates + "tail 6500 100 110\ntail 470 300 330\n", "shortest decay to the longest"},
        {"notANumber", twoRates + "tail 470 100 1l0\n", ":4: not a rate or tail line"},
        {"unknownLine", "plate 470 100\n", ":1: not a rate or tail line"},
        {"rateCut", "rate 44100 0.9 470 120\n", ":1: not a rate or tail line"},
        {"noTails", twoRates, "at least one rate and one tail"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::string error;
        // Only a substring is matched, so the message may carry the path before the line number
        // and reason.
        EXPECT_FALSE (TableSet::read (manifestFile (c.name, c.text), error).has_value());
        EXPECT_NE (error.find (c.error), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE (TableSet::read ("/nonexistent/PlateResponses.txt", error).has_value());
    EXPECT_NE (error.find ("cannot be read"), std::string::npos) << error;
}
