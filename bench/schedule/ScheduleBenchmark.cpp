// The engine at 48 kHz, stereo, damper 10 (the 6.5 s tail), for host blocks of 32 … 1024
// samples, at rest and while two or four slots cross-fade, under the late stage's two
// schedules, against zita-convolver on the same tail as a stereo response (its worker threads
// included). Per row: average CPU per second of audio, and the 99.9th percentile and the worst
// block's CPU time against the block's deadline, for each schedule, and the ratios the design is
// held to.
//
//   nimbrel_bench_schedule --benchmark_counters_tabular=true
//
// The contenders take turns on the same stretch of audio, so that all of them see the same
// machine: on a shared machine, measurements taken one after another can differ by more than the
// differences being measured. Turns of an eighth of a second and of a whole second are both
// reported: each contender streams megabytes of spectra per window, and every turn of another
// evicts them from the cache, so short turns charge each contender the others' memory traffic
// (a host running many plug-ins between two blocks of one does the same, to a degree). Block times are thread CPU time
// (other programs' turns are not counted); zita-convolver's total adds its worker threads' time.

#include "NimbrelDsp.h"
#include "TestSignals.h"
#include "ir/ImpulseResponses.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <sched.h>
#include <string>
#include <vector>

namespace
{
using Schedule = fftconvolver::MultiStageConvolver::Schedule;

constexpr double rate = 48000.0;
constexpr int audioSecond = 48000;
constexpr int longestTail = QVT::IR::numTails - 1; // the last damper position

double nowNs (clockid_t clock)
{
    timespec t{};
    clock_gettime (clock, &t);
    return 1e9 * (double)t.tv_sec + (double)t.tv_nsec;
}

// The shared test noise, repeated: one second of it, read around.
float testSignal (size_t sample)
{
    static const auto signal = nimbrel::test::noise (48000, 1, 0.5);
    return signal[sample % signal.size()];
}

/** Block times and total CPU of one contender. */
struct BlockStats
{
    std::vector<double> ns;
    double totalNs = 0;
    double audioSamples = 0;

    double cpuPercent() const { return 100.0 * totalNs / (1e9 * audioSamples / rate); }

    void report (benchmark::State& state, const std::string& name, int block) const
    {
        auto sorted = ns;
        std::sort (sorted.begin(), sorted.end());
        const double deadline = 1e9 * block / rate;
        state.counters[name + "_cpu_pct"] = cpuPercent();
        state.counters[name + "_p999_pct"] =
            100.0 * sorted[std::min (sorted.size() - 1, sorted.size() * 999 / 1000)] / deadline;
        state.counters[name + "_worst_pct"] = 100.0 * sorted.back() / deadline;
    }
};

struct Engine
{
    Engine (int blockSize, Schedule schedule) : block (blockSize), dsp (std::make_unique<QVT::NimbrelDsp>())
    {
        dsp->setConvolutionSchedule (schedule);
        dsp->prepareToPlay (rate, block, 2, 2);
        dsp->parameterChanged (QVT::Parameters::damper, (float)longestTail); // before the first block: applied at once
        for (auto& ch : audio)
            ch.assign ((size_t)block, 0.0f);
    }

    double processBlock()
    {
        for (size_t i = 0; i < (size_t)block; ++i, ++sample)
            audio[0][i] = audio[1][i] = testSignal (sample);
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

    void measure (int samples, BlockStats& stats)
    {
        for (int done = 0; done < samples; done += block)
        {
            stats.ns.push_back (processBlock());
            stats.totalNs += stats.ns.back();
            stats.audioSamples += block;
        }
    }

    int block;
    std::unique_ptr<QVT::NimbrelDsp> dsp;
    std::vector<float> audio[2];
    size_t sample = 0;
};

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

/** zita-convolver's own calls; its worker threads are added at the end of the measurement. */
void zitaMeasure (Convproc& conv, int block, int samples, size_t& sample, BlockStats& stats)
{
    for (int done = 0; done < samples; done += block)
    {
        float* in = conv.inpdata (0);
        for (int i = 0; i < block; ++i, ++sample)
            in[i] = testSignal (sample);
        const double start = nowNs (CLOCK_THREAD_CPUTIME_ID);
        conv.process (true);
        stats.ns.push_back (nowNs (CLOCK_THREAD_CPUTIME_ID) - start);
        stats.totalNs += stats.ns.back();
        stats.audioSamples += block;
    }
}

// Arguments: block size, slots sounding (1 at rest, 2 or 4 cross-fading), turns per second.
void engineSchedules (benchmark::State& state)
{
    const int block = (int)state.range (0);
    const int slots = (int)state.range (1);
    const int turn = audioSecond / (int)state.range (2);

    Engine whole (block, Schedule::whole), spread (block, Schedule::spread);
    for (auto* engine : {&whole, &spread})
    {
        // At rest: twelve seconds after preparation, longer than any slot can sound.
        engine->run (12 * audioSecond);
        // A host damper change is carried out 49152 samples later. Every switch but the last
        // happens before the measurement; the last one falls a few blocks into it, so the
        // measured blocks include the block that loads the new tail and the cross-fade's start.
        const float others[] = {8.0f, 7.0f, 6.0f};
        for (int s = 1; s < slots; ++s)
        {
            engine->dsp->parameterChanged (QVT::Parameters::damper, others[s - 1]);
            engine->run (s + 1 < slots ? 49152 + 2 * block : 49152 - 4 * block);
        }
    }
    Convproc* zita = slots == 1 ? zitaFor ((uint32_t)block) : nullptr;
    size_t zitaSample = 0;

    BlockStats wholeStats, spreadStats, zitaStats;
    // zita-convolver's worker threads finish long partitions in the background, also while the
    // engines take their turns: their share is all of the process's CPU time except this
    // thread's.
    const double processStart = nowNs (CLOCK_PROCESS_CPUTIME_ID), threadStart = nowNs (CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state)
        for (int done = 0; done < audioSecond; done += turn)
        {
            whole.measure (turn, wholeStats);
            spread.measure (turn, spreadStats);
            if (zita != nullptr)
                zitaMeasure (*zita, block, turn, zitaSample, zitaStats);
        }
    // zita-convolver's audio thread alone, beside its total below: not the comparison, since it
    // hands its long partitions to other threads.
    if (zita != nullptr)
        zitaStats.report (state, "zita_thread", block);
    zitaStats.totalNs +=
        (nowNs (CLOCK_PROCESS_CPUTIME_ID) - processStart) - (nowNs (CLOCK_THREAD_CPUTIME_ID) - threadStart);

    wholeStats.report (state, "whole", block);
    spreadStats.report (state, "spread", block);
    state.counters["spread_vs_whole_cpu"] = spreadStats.cpuPercent() / wholeStats.cpuPercent();
    if (zita != nullptr)
    {
        state.counters["zita_cpu_pct"] = zitaStats.cpuPercent();
        state.counters["spread_vs_zita_cpu"] = spreadStats.cpuPercent() / zitaStats.cpuPercent();
    }
}

// zita-convolver's smallest partition is 64 samples; at 32 it runs a 64-sample partition on a
// 32-sample quantum.
BENCHMARK (engineSchedules)
    ->ArgsProduct ({{32, 64, 128, 256, 512, 1024}, {1, 2, 4}, {8, 1}})
    ->ArgNames ({"block", "slots", "turns_per_s"})
    ->Iterations (4)
    ->Unit (benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
