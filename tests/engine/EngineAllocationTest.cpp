// The audio thread must never reach the heap: after preparation, no block size, parameter change,
// damper switch or power change may allocate.

#include "AllocationCounter.h"
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using namespace nimbrel::test;

struct Hosting
{
    int maxBlock;
    std::vector<int> blockSizes; // one cycle
    int cycles;
    int damperEvery; // cycles between damper changes: long enough for the wait to end and switch
};

// Large blocks take the late stage in one step; small ones spread it, and a switch's new tail is
// transformed over the following window.
TEST (EngineAllocation, processingAfterPreparationNeverAllocates)
{
    const Hosting hostings[] = {{4096, {1, 2, 3, 7, 64, 100, 333, 512, 1000, 4096, 0, 5000}, 40, 5},
                                {64, {1, 2, 3, 7, 64, 0, 33, 64, 100}, 3000, 500}};
    for (const auto& hosting : hostings)
    {
        const size_t longest = (size_t)*std::max_element (hosting.blockSizes.begin(), hosting.blockSizes.end());
        EngineRig engine;
        engine.prepare (48000.0, hosting.maxBlock);
        auto floats = copies<float> (noise<double> (longest, 1, 0.5), 2);
        Channels<double> doubles{noise<double> (longest, 2, 0.5), noise<double> (longest, 3, 0.5)};

        auto runCycles = [&] (int cycles, int firstCycle)
        {
            for (int cycle = firstCycle; cycle < firstCycle + cycles; ++cycle)
            {
                // Damper changes wait and then switch; power and the other controls move too.
                if (cycle % hosting.damperEvery == 0)
                    engine->parameterChanged (QVT::Parameters::damper, (float)(cycle / hosting.damperEvery % 10));
                engine->parameterChanged (QVT::Parameters::power, cycle % 7 == 3 ? 0.0f : 1.0f);
                engine->parameterChanged (QVT::Parameters::bassCut, 0.1f * (float)(cycle % 10));
                engine->parameterChanged (QVT::Parameters::delay, 0.1f * (float)(cycle % 11));
                engine->parameterChanged (QVT::Parameters::mix, 0.05f * (float)(cycle % 20));
                for (int n : hosting.blockSizes)
                {
                    if (cycle % 2 == 0)
                        engine.process (floats, 0, (size_t)n, n);
                    else
                        engine.process (doubles, 0, (size_t)n, n);
                }
            }
        };

        {
            AllocationCounter counter;
            runCycles (hosting.cycles, 0);
            EXPECT_EQ (counter.count(), 0u) << "blocks up to " << hosting.maxBlock;
        }

        // A damper value right after an unchanged preparation loads its tail on the audio thread.
        engine.prepare (48000.0, hosting.maxBlock);
        {
            AllocationCounter counter;
            engine->parameterChanged (QVT::Parameters::damper, 3.0f);
            runCycles (hosting.cycles / 4, hosting.cycles + 1);
            EXPECT_EQ (counter.count(), 0u) << "blocks up to " << hosting.maxBlock;
        }
    }
}

} // namespace
