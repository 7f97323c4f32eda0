// The audio thread must never reach the heap: after preparation, no block size, parameter change,
// damper switch or power change may allocate.

#include "AllocationCounter.h"
#include "EngineRig.h"

#include <gtest/gtest.h>

namespace
{
using namespace nimbrel::test;

TEST (EngineAllocation, processingAfterPreparationNeverAllocates)
{
    const int maxBlock = 4096;
    const int blockSizes[] = { 1, 2, 3, 7, 64, 100, 333, 512, 1000, maxBlock, 0, maxBlock + 904 };
    const size_t longest = maxBlock + 904;

    EngineRig engine;
    engine.prepare (48000.0, maxBlock);
    auto floats = copies<float> (noise (longest, 1, 0.5), 2);
    Channels<double> doubles { noise (longest, 2, 0.5), noise (longest, 3, 0.5) };

    auto runCycles = [&] (int cycles, int firstCycle) {
        for (int cycle = firstCycle; cycle < firstCycle + cycles; ++cycle)
        {
            // Damper changes wait and then switch; power and the other controls move too.
            if (cycle % 5 == 0)
                engine->parameterChanged (2, (float) (cycle % 10));
            engine->parameterChanged (0, cycle % 7 == 3 ? 0.0f : 1.0f);
            engine->parameterChanged (1, 0.1f * (float) (cycle % 10));
            engine->parameterChanged (3, 0.1f * (float) (cycle % 11));
            engine->parameterChanged (4, 0.05f * (float) (cycle % 20));
            for (int n : blockSizes)
            {
                if (cycle % 2 == 0)
                    engine.process (floats, 0, (size_t) n, n);
                else
                    engine.process (doubles, 0, (size_t) n, n);
            }
        }
    };

    {
        AllocationCounter counter;
        runCycles (40, 0);
        EXPECT_EQ (counter.count(), 0u);
    }

    // A damper value right after an unchanged preparation loads its tail on the audio thread.
    engine.prepare (48000.0, maxBlock);
    {
        AllocationCounter counter;
        engine->parameterChanged (2, 3.0f);
        runCycles (10, 41);
        EXPECT_EQ (counter.count(), 0u);
    }
}

} // namespace
