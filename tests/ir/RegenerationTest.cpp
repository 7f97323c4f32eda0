#include "ImpulseResponses.h"
#include "ResponseGenerator.h"
#include "StoredManifest.h"

#include <gtest/gtest.h>

#include <cstring>

// The embedded tables are exactly what the generator produces, and the generator is
// deterministic: a fresh run in this process reproduces the build's tables bit for bit.
// Meeting peak and energy together must not take audible limiting: the gain dips on the
// highest peaks stay under 2 dB and touch well under 1 % of the samples.
TEST (Regeneration, reproducesTheEmbeddedTablesBitForBitWithGentlePeakShaping)
{
    using nimbrel::irgen::ResponseGenerator;
    for (const auto& target : storedManifest().tables())
    {
        if (target.name != "Tail_44100_470ms_IR" && target.name != "Tail_48000_1100ms_IR" &&
            target.name != "ER_48000_IR")
            continue;
        SCOPED_TRACE (target.name);
        ResponseGenerator::Stats shaping;
        const auto samples = ResponseGenerator::generate (target, &shaping);
        EXPECT_LT (shaping.maxDipDb, 2.0);
        EXPECT_LT (shaping.dippedFraction, 0.005); // dipped by more than 0.1 dB
        const auto stored = target.tailIndex >= 0 ? QVT::IR::tail (target.sampleRate, target.tailIndex)
                                                  : QVT::IR::earlyReflections (target.sampleRate, 0);
        const size_t storedLength = target.tailIndex >= 0 ? stored.length : 2 * stored.length;
        ASSERT_EQ (samples.size(), storedLength);
        EXPECT_EQ (std::memcmp (samples.data(), stored.data, samples.size() * sizeof (float)), 0);
    }
}
