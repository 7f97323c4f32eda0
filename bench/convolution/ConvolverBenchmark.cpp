// The multi-stage convolver with a 480033-sample response, one host block of H samples per call,
// under both late-stage schedules, against zita-convolver configured for the same zero-latency
// job (its worker threads are charged through the process CPU time).
#include "BenchTiming.h"
#include "TestSignals.h"
#include "MultiStageConvolver.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <cmath>
#include <map>
#include <sched.h>
#include <thread>
#include <vector>

namespace
{
constexpr size_t responseLength = 480033;
constexpr size_t inputLength = 1 << 16;

const std::vector<float>& response()
{
    static const std::vector<float> ir = []
    {
        auto v = nimbrel::test::noise (responseLength, 3);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] *= std::exp (-6.9f * static_cast<float> (i) / static_cast<float> (responseLength));
        return v;
    }();
    return ir;
}

const std::vector<float>& input()
{
    static const std::vector<float> x = [] { return nimbrel::test::noise (inputLength, 4); }();
    return x;
}

size_t tailSizeFor (size_t h)
{
    return std::max<size_t> (8192, 2 * h);
}

void threeStage (benchmark::State& state)
{
    const auto h = static_cast<size_t> (state.range (0));
    const bool spread = state.range (1) != 0;
    fftconvolver::MultiStageConvolver conv;
    conv.setSchedule (spread ? fftconvolver::MultiStageConvolver::Schedule::spread
                             : fftconvolver::MultiStageConvolver::Schedule::whole);
    conv.init (h, tailSizeFor (h), response().data(), response().size());

    std::vector<float> out (h);
    size_t pos = 0;
    nimbrel::bench::CallTimer timer (h);
    timer.run (state,
               [&]
               {
                   conv.process (input().data() + pos, out.data(), h);
                   benchmark::DoNotOptimize (out.data());
                   pos = (pos + h) % inputLength;
               });
    state.SetLabel (spread ? "spread" : "whole");
}

// One running zita-convolver per block size for the whole program: stopping and destroying one
// while its workers wind down races inside the library, so they are left running until exit.
Convproc* zitaFor (uint32_t h)
{
    static std::map<uint32_t, Convproc*> running;
    auto& conv = running[h];
    if (conv == nullptr)
    {
        auto* c = new Convproc();
        if (c->configure (1, 1, responseLength, h, h, Convproc::MAXPART, 0.0f) != 0 ||
            c->impdata_create (0, 0, 1, const_cast<float*> (response().data()), 0, responseLength) != 0 ||
            c->start_process (0, SCHED_OTHER) != 0)
            return nullptr;
        conv = c;
    }
    return conv;
}

void zitaConvolver (benchmark::State& state)
{
    const auto h = static_cast<uint32_t> (state.range (0));
    Convproc* conv = zitaFor (h);
    if (conv == nullptr)
    {
        state.SkipWithError ("zita-convolver could not be set up");
        return;
    }

    size_t pos = 0;
    nimbrel::bench::CallTimer timer (h);
    timer.run (state,
               [&]
               {
                   std::copy (input().data() + pos, input().data() + pos + h, conv->inpdata (0));
                   conv->process (true); // wait for every partition: all of its work is done and charged
                   benchmark::DoNotOptimize (conv->outdata (0));
                   pos = (pos + h) % inputLength;
               });
}
} // namespace

BENCHMARK (threeStage)
    ->ArgsProduct ({{64, 128, 256, 512, 1024}, {0, 1}})
    ->MinTime (2.0)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (zitaConvolver)
    ->Arg (64)
    ->Arg (128)
    ->Arg (256)
    ->Arg (512)
    ->Arg (1024)
    ->MinTime (2.0)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
