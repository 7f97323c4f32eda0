/*
 * Checks the embedded impulse-response tables against the manifest that storedManifest reads and
 * against fixed level bands for each stored rate. levelsOf and allFinite scan one Table's samples,
 * and the rates array holds the expected figures for 44100 and 48000 Hz. The tests cover presence
 * and lengths, tail levels with energy rising across tail indices, the planar stereo layout of the
 * early reflections, empty tables for out-of-range requests, and the gainCorrect constants.
 */
#include "ImpulseResponses.h"
#include "StoredManifest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Levels
{
    double peak;
    double energy;
};

// Peak is the largest absolute sample and energy the sum of squares, both accumulated in double; a
// zero-length table gives {0, 0}.
Levels levelsOf (QVT::IR::Table t)
{
    Levels l{0.0, 0.0};
    for (size_t i = 0; i < t.length; ++i)
    {
        l.peak = std::max (l.peak, (double)std::abs (t.data[i]));
        l.energy += (double)t.data[i] * t.data[i];
    }
    return l;
}

// Stops at the first NaN or infinity; a zero-length table counts as finite.
bool allFinite (QVT::IR::Table t)
{
    for (size_t i = 0; i < t.length; ++i)
        if (!std::isfinite (t.data[i]))
            return false;
    return true;
}

// Energies here are checked to within 10 %, so 120 at 44100 Hz accepts anything from 108 to 132.
struct RateLevels
{
    int rate;
    double peakLow, peakHigh;
    double energyAt470ms, energyAt6500ms; // the tails' level points
    // Samples per early-reflection channel: 4410 and 4800 are both a tenth of a second at their
    // rate.
    size_t earlyLength;
    // Indexed by channel: 0 is left, 1 is right.
    double earlyEnergy[2];
};

const RateLevels rates[] = {
    {44100, 0.8912, 0.8914, 120.0, 1320.0, 4410, {1.2, 0.85}},
    {48000, 0.758, 0.775, 94.0, 1018.0, 4800, {1.28, 0.74}},
};
} // namespace

// The header and the embedded data are generated from the list: every table it names is there,
// at its rate and place, with its length and decay.
TEST (StoredTables, holdEveryListedTableWithItsLength)
{
    const auto& manifest = storedManifest();
    // The count of tails compiled in must match the manifest's tail lines.
    ASSERT_EQ (QVT::IR::numTails, (int)manifest.tails.size());
    for (const auto& target : manifest.tables())
    {
        SCOPED_TRACE (target.name);
        const bool isTail = target.tailIndex >= 0;
        // Early reflections are looked up on channel 0 only, so an early-reflection entry's length
        // is compared as a per-channel length.
        const auto t = isTail ? QVT::IR::tail (target.sampleRate, target.tailIndex)
                              : QVT::IR::earlyReflections (target.sampleRate, 0);
        ASSERT_NE (t.data, nullptr);
        EXPECT_EQ (t.length, (size_t)target.length);
        if (isTail)
        {
            // The header keeps decays in milliseconds; dividing by 1000 must give the manifest's
            // seconds exactly, e.g. 6500 ms and 6.5 s.
            EXPECT_EQ (QVT::IR::tailDecayMilliseconds (target.tailIndex) / 1000.0, target.decaySeconds);
        }
    }
}

TEST (StoredTables, tailsHaveTheirLevelsAndRisingEnergy)
{
    for (const auto& r : rates)
    {
        // Starting at 0 means the first tail only needs positive energy; each later tail must
        // exceed the one before.
        double previousEnergy = 0.0;
        size_t longest = 0;
        for (int i = 0; i < QVT::IR::numTails; ++i)
        {
            SCOPED_TRACE (testing::Message() << r.rate << " Hz, tail " << i);
            const auto t = QVT::IR::tail (r.rate, i);
            ASSERT_NE (t.data, nullptr);
            EXPECT_EQ (t.data[0], 0.0f);
            EXPECT_TRUE (allFinite (t));

            const auto l = levelsOf (t);
            EXPECT_GE (l.peak, r.peakLow);
            EXPECT_LE (l.peak, r.peakHigh);
            EXPECT_GT (l.energy, previousEnergy);
            // Only the 470 ms and 6500 ms tails are pinned to absolute energies; the others only
            // have to keep the energy rising.
            if (QVT::IR::tailDecayMilliseconds (i) == 470)
            {
                EXPECT_NEAR (l.energy, r.energyAt470ms, 0.1 * r.energyAt470ms);
            }
            if (QVT::IR::tailDecayMilliseconds (i) == 6500)
            {
                EXPECT_NEAR (l.energy, r.energyAt6500ms, 0.1 * r.energyAt6500ms);
            }
            previousEnergy = l.energy;
            longest = std::max (longest, t.length);
        }
        // The engine sizes every tail convolver on the last tail.
        EXPECT_EQ (QVT::IR::tail (r.rate, QVT::IR::numTails - 1).length, longest);
    }
}

TEST (StoredTables, earlyReflectionChannelsAreHalvesOfOneStereoTable)
{
    for (const auto& r : rates)
    {
        const auto left = QVT::IR::earlyReflections (r.rate, 0);
        const auto right = QVT::IR::earlyReflections (r.rate, 1);
        ASSERT_EQ (left.length, r.earlyLength);
        ASSERT_EQ (right.length, r.earlyLength);
        // Pointer equality shows the right channel begins just past the left channel's last
        // sample, in one buffer.
        EXPECT_EQ (right.data, left.data + r.earlyLength); // planar: left, then right
        for (int c = 0; c < 2; ++c)
        {
            SCOPED_TRACE (testing::Message() << r.rate << " Hz, channel " << c);
            const auto t = c == 0 ? left : right;
            EXPECT_EQ (t.data[0], 0.0f);
            EXPECT_TRUE (allFinite (t));
            const auto l = levelsOf (t);
            // Both channels peak at 0.05 at both rates.
            EXPECT_NEAR (l.peak, 0.05, 1e-6);
            EXPECT_NEAR (l.energy, r.earlyEnergy[c], 0.1 * r.earlyEnergy[c]);
        }
    }
}

TEST (StoredTables, unknownRatesIndicesAndChannelsGiveEmptyTables)
{
    // A negative index, one past the last tail, a rate with no stored tables, a third channel and
    // rate 0.
    const QVT::IR::Table bad[] = {QVT::IR::tail (44100, -1), QVT::IR::tail (48000, QVT::IR::numTails),
                                  QVT::IR::tail (96000, 0), QVT::IR::earlyReflections (44100, 2),
                                  QVT::IR::earlyReflections (0, 0)};
    for (const auto& t : bad)
    {
        EXPECT_EQ (t.data, nullptr);
        EXPECT_EQ (t.length, 0u);
    }
}

TEST (StoredTables, gainCorrectAttenuatesTheLeftChannel)
{
    // Exact float comparisons: index 0 passes audio unchanged and index 1 scales it by about
    // 0.325.
    EXPECT_EQ (gainCorrect[0], 1.0f);
    EXPECT_EQ (gainCorrect[1], 0.325059f);
}
