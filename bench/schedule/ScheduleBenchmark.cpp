// The engine at 48 kHz, stereo, damper 10 (the 6.5 s tail), for host blocks of 32 … 1024
// samples, at rest and while two or four slots cross-fade, under the late stage's two
// schedules: average CPU per second of audio, and the 99.9th percentile and the worst block's
// CPU time against the block's deadline. Reference in the same run: zita-convolver on the same
// tail as a stereo response, its worker threads included through the process CPU time.
//
//   nimbrel_bench_schedule --benchmark_counters_tabular=true
//
// Block times are thread CPU time: on a shared machine wall time would count other programs'
// turns, which says nothing about this code.

#include "NimbrelDsp.h"
#include "ir/ImpulseResponses.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <sched.h>
#include <vector>

namespace
{
using Schedule = fftconvolver::TwoStageFFTConvolver::Schedule;

constexpr double rate = 48000.0;
constexpr int audioSecond = 48000;
constexpr int longestTail = 9; // damper 10

double nowNs (clockid_t clock)
{
    timespec t{};
    clock_gettime (clock, &t);
    return 1e9 * (double)t.tv_sec + (double)t.tv_nsec;
}

QVT::BaseProcessor& noProcessor()
{
    // The engine keeps a reference to its owner and never uses it.
    alignas (std::max_align_t) static unsigned char storage[1]{};
    return *reinterpret_cast<QVT::BaseProcessor*> (storage);
}

/** Collects block times and turns them into the counters. */
struct BlockStats
{
    std::vector<double> ns;

    void report (benchmark::State& state, int block, double audioSeconds, double totalCpuNs) const
    {
        auto sorted = ns;
        std::sort (sorted.begin(), sorted.end());
        const double deadline = 1e9 * block / rate;
        const double p999 = sorted[std::min (sorted.size() - 1, sorted.size() * 999 / 1000)];
        state.counters["cpu_per_audio_s_pct"] = 100.0 * totalCpuNs / (1e9 * audioSeconds);
        state.counters["p999_vs_deadline_pct"] = 100.0 * p999 / deadline;
        state.counters["worst_vs_deadline_pct"] = 100.0 * sorted.back() / deadline;
    }
};

struct Engine
{
    Engine (int blockSize, Schedule schedule) :
        block (blockSize), dsp (std::make_unique<QVT::NimbrelDsp> (noProcessor()))
    {
        dsp->setConvolutionSchedule (schedule);
        dsp->prepareToPlay (rate, block, 2, 2);
        dsp->parameterChanged (2, (float)longestTail); // before the first block: applied at once
        for (auto& ch : audio)
            ch.assign ((size_t)block, 0.0f);
    }

    double processBlock()
    {
        for (size_t i = 0; i < (size_t)block; ++i, ++sample)
            audio[0][i] = audio[1][i] = (float)(((sample * 7919) % 1000) / 1000.0 - 0.5);
        float* channels[2] = {audio[0].data(), audio[1].data()};
        const double start = nowNs (CLOCK_THREAD_CPUTIME_ID);
        dsp->processFloat (block, channels, channels);
        return nowNs (CLOCK_THREAD_CPUTIME_ID) - start;
    }

    void run (int samples)
    {
        for (int done = 0; done < samples; done += block)
            processBlock();
    }

    int block;
    std::unique_ptr<QVT::NimbrelDsp> dsp;
    std::vector<float> audio[2];
    size_t sample = 0;
};

// Arguments: block size, slots sounding (1 at rest, 2 or 4 cross-fading), schedule (0 whole, 1 spread).
void engineSchedule (benchmark::State& state)
{
    const int block = (int)state.range (0);
    const int slots = (int)state.range (1);
    const auto schedule = state.range (2) != 0 ? Schedule::spread : Schedule::whole;

    Engine engine (block, schedule);
    // At rest: the slot of the preparation's fade-in, which the first damper change replaced, has
    // rung out (its longest response, plus one second of input fade, plus 120 ms: 11.1 s).
    engine.run (12 * audioSecond);
    // A host damper change is carried out 49152 samples later. Every switch but the last happens
    // before the measurement; the last one falls a few blocks into it, so the measured blocks
    // include the block that loads the new tail and the start of the cross-fade.
    const float others[] = {8.0f, 7.0f, 6.0f};
    for (int s = 1; s < slots; ++s)
    {
        engine.dsp->parameterChanged (2, others[s - 1]);
        engine.run (s + 1 < slots ? 49152 + 2 * block : 49152 - 4 * block);
    }

    BlockStats stats;
    double total = 0;
    for (auto _ : state)
        for (int done = 0; done < audioSecond; done += block)
        {
            stats.ns.push_back (engine.processBlock());
            total += stats.ns.back();
        }
    stats.report (state, block, (double)stats.ns.size() * block / rate, total);
    state.SetLabel (schedule == Schedule::spread ? "spread" : "whole");
}

BENCHMARK (engineSchedule)
    ->ArgsProduct ({{32, 64, 128, 256, 512, 1024}, {1, 2, 4}, {0, 1}})
    ->ArgNames ({"block", "slots", "spread"})
    ->Iterations (2)
    ->Unit (benchmark::kMillisecond);

// One zita-convolver per block size, left running until exit: stopping one while its workers
// wind down races inside the library.
Convproc* zitaFor (uint32_t block)
{
    static std::map<uint32_t, Convproc*> running;
    auto& conv = running[block];
    if (conv == nullptr)
    {
        const auto tail = QVT::IR::tail (48000, longestTail);
        const auto length = (uint32_t)tail.length;
        const uint32_t minPart = std::max<uint32_t> (block, Convproc::MINPART);
        auto* c = new Convproc();
        if (c->configure (1, 2, length, block, minPart, Convproc::MAXPART, 0.0f) != 0 ||
            c->impdata_create (0, 0, 1, const_cast<float*> (tail.data), 0, (int32_t)length) != 0 ||
            c->impdata_create (0, 1, 1, const_cast<float*> (tail.data), 0, (int32_t)length) != 0 ||
            c->start_process (0, SCHED_OTHER) != 0)
            return nullptr;
        conv = c;
    }
    return conv;
}

void zitaStereo (benchmark::State& state)
{
    const int block = (int)state.range (0);
    Convproc* conv = zitaFor ((uint32_t)block);
    if (conv == nullptr)
    {
        state.SkipWithError ("zita-convolver cannot run at this block size");
        return;
    }

    size_t sample = 0;
    BlockStats stats;
    const double cpuStart = nowNs (CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state)
        for (int done = 0; done < audioSecond; done += block)
        {
            float* in = conv->inpdata (0);
            for (int i = 0; i < block; ++i, ++sample)
                in[i] = (float)(((sample * 7919) % 1000) / 1000.0 - 0.5);
            const double start = nowNs (CLOCK_THREAD_CPUTIME_ID);
            conv->process (true); // waits for every partition, so all of its work is counted
            stats.ns.push_back (nowNs (CLOCK_THREAD_CPUTIME_ID) - start);
        }
    const double total = nowNs (CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    stats.report (state, block, (double)stats.ns.size() * block / rate, total);
    state.SetLabel ("zita, all threads; block times: calling thread only");
}

// zita-convolver's smallest partition is 64 samples; at 32 it runs a 64-sample partition on a
// 32-sample quantum.
BENCHMARK (zitaStereo)
    ->ArgsProduct ({{32, 64, 128, 256, 512, 1024}})
    ->ArgNames ({"block"})
    ->Iterations (3)
    ->Unit (benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
