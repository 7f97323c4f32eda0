// The late convolution stage may run all at once at each window boundary or spread over the
// window's steps, with damper switches loading tails either way: the engine's output must not
// depend on it. Between switches it is the same to the last bit; a replaced slot's late output
// joins the other slots' sum at the switch, and whether what it still owes is added to that sum
// before or after depends on the schedule, so across switches it is the same to float rounding.

#include "EngineRig.h"
#include "PartitionModel.h"
#include "ir/ImpulseResponses.h"

#include <gtest/gtest.h>

namespace
{
using namespace nimbrel::test;
using Schedule = fftconvolver::MultiStageConvolver::Schedule;

struct Hosting
{
    int maximumBlock;
    std::vector<size_t> blocks; // host block sizes, repeated
};

Channels<float> render (Schedule schedule, const Hosting& hosting)
{
    EngineRig engine;
    engine->setConvolutionSchedule (schedule);
    engine.prepare (44100.0, hosting.maximumBlock);
    engine->parameterChanged (QVT::Parameters::damper, 9.0f); // with the first block: switched at once

    // Long enough for the last two tails loaded to ring out to their ends.
    const size_t length = 9 * 44100;
    Channels<float> audio = copies<float> (noise<double> (length, 21, 0.5), 2);
    const std::pair<size_t, float> changes[] = {{1000, 2.0f}, {52000, 6.0f}, {103000, 0.0f}, {104000, 5.0f}};
    size_t call = 0;
    for (size_t start = 0; start < length; ++call)
    {
        const size_t n = std::min (hosting.blocks[call % hosting.blocks.size()], length - start);
        for (const auto& [at, value] : changes)
            if (at >= start && at < start + n)
                engine->parameterChanged (QVT::Parameters::damper, value);
        engine.process (audio, start, n, (int)n);
        start += n;
    }
    return audio;
}

// Large blocks give few steps per window; small ones many, with the late work in turns.
TEST (EngineSchedule, spreadLateStageGivesTheSameSamplesAcrossDamperSwitches)
{
    const Hosting hostings[] = {{1024, {1024, 1, 333, 64, 1000, 7, 512, 129}}, {64, {64, 1, 33, 64, 17, 7, 50}}};
    for (const auto& hosting : hostings)
    {
        const auto whole = render (Schedule::whole, hosting);
        const auto spread = render (Schedule::spread, hosting);
        for (size_t ch = 0; ch < 2; ++ch)
            EXPECT_EQ (firstMismatch (whole[ch], spread[ch], 0, 1e-6), none)
                << "channel " << ch << ", blocks up to " << hosting.maximumBlock;
    }
}

} // namespace

namespace
{
// The tails' layout costs, by the operation-count model, at most 1.3 times the best non-uniform
// partition of the longest tail at 32 to 2048 samples, although its late partitions stay at 8192
// samples there (longer ones would cost every slot more memory than the operations they save).
TEST (TailLayout, staysNearTheModelsBestPartition)
{
    namespace model = fftconvolver::PartitionModel;
    const size_t length = QVT::IR::tail (48000, QVT::NimbrelDsp::numTails - 1).length;
    for (int block : {32, 64, 128, 256, 512, 1024, 2048})
    {
        SCOPED_TRACE (block);
        const auto layout = QVT::NimbrelDsp::tailLayoutFor (48000.0, block);
        double best = 0;
        model::bestPartition ((size_t)block, length, &best);
        EXPECT_LE (model::layoutFlops ((size_t)block, layout.frontBlocks, layout.lateBlock, length), 1.3 * best);
        EXPECT_LE (layout.lateBlock, 16384u);
    }
}
} // namespace
