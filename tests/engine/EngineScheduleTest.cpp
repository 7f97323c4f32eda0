// The late convolution stage may run all at once at each window boundary or spread over the
// window's steps, with damper switches loading tails either way: the engine's output must not
// depend on it, down to the last bit.

#include "EngineRig.h"

#include <gtest/gtest.h>

namespace
{
using namespace nimbrel::test;
using Schedule = fftconvolver::TwoStageFFTConvolver::Schedule;

Channels<float> render (Schedule schedule)
{
    EngineRig engine;
    engine->setConvolutionSchedule (schedule);
    engine.prepare (44100.0, 1024);
    engine->parameterChanged (2, 9.0f); // with the first block: switched at once

    // Long enough for the last two tails loaded to ring out to their ends.
    const size_t length = 9 * 44100;
    Channels<float> audio = copies<float> (noise (length, 21), 2);
    const size_t blocks[] = { 1024, 1, 333, 64, 1000, 7, 512, 129 };
    const std::pair<size_t, float> changes[] = { { 1000, 2.0f }, { 52000, 6.0f }, { 103000, 0.0f }, { 104000, 5.0f } };
    size_t call = 0;
    for (size_t start = 0; start < length; ++call)
    {
        const size_t n = std::min (blocks[call % std::size (blocks)], length - start);
        for (const auto& [at, value] : changes)
            if (at >= start && at < start + n)
                engine->parameterChanged (2, value);
        engine.process (audio, start, n, (int) n);
        start += n;
    }
    return audio;
}

TEST (EngineSchedule, spreadLateStageGivesTheSameSamplesAcrossDamperSwitches)
{
    const auto whole = render (Schedule::whole);
    const auto spread = render (Schedule::spread);
    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ (firstDifference (whole[ch], spread[ch]), none) << "channel " << ch;
}

} // namespace
