#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace nimbrel::bench
{
/** CPU time of the whole process (all threads) in nanoseconds: a reference that works in helper
    threads is charged for them too. */
inline double processCpuNs()
{
    timespec ts{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) * 1e9 + static_cast<double> (ts.tv_nsec);
}

/** CPU time of the calling thread in nanoseconds: unlike wall time it does not count the turns
    other programs get on a shared machine. */
inline double threadCpuNs()
{
    timespec ts{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) * 1e9 + static_cast<double> (ts.tv_nsec);
}

/** Times every call of a block-processing loop and reports, per sample of audio, the process CPU
    time (all threads), plus the calling thread's most expensive call and 99.9th percentile
    against its average call. */
class CallTimer
{
public:
    explicit CallTimer (size_t samplesPerCall) : blockSamples (samplesPerCall) { calls.reserve (1 << 20); }

    template <typename Fn>
    void run (benchmark::State& state, Fn&& processOneBlock)
    {
        const double cpuStart = processCpuNs();
        for (auto _ : state)
        {
            const double t0 = threadCpuNs();
            processOneBlock();
            const double t1 = threadCpuNs();
            if (calls.size() < calls.capacity())
                calls.push_back (t1 - t0);
        }
        const double cpu = processCpuNs() - cpuStart;
        const double samples = static_cast<double> (state.iterations()) * static_cast<double> (blockSamples);

        std::vector<double> sorted (calls);
        std::sort (sorted.begin(), sorted.end());
        double sum = 0;
        for (double c : sorted)
            sum += c;
        const double average = sorted.empty() ? 1.0 : sum / static_cast<double> (sorted.size());
        const double p999 = sorted.empty() ? 0.0 : sorted[std::min (sorted.size() - 1, sorted.size() * 999 / 1000)];

        state.counters["cpu_ns_per_sample"] = cpu / samples;
        state.counters["max_call_over_avg"] = sorted.empty() ? 0.0 : sorted.back() / average;
        state.counters["p999_call_over_avg"] = p999 / average;
        state.counters["max_call_us"] = sorted.empty() ? 0.0 : sorted.back() / 1000.0;
        state.SetItemsProcessed (static_cast<int64_t> (samples));
    }

private:
    size_t blockSamples;
    std::vector<double> calls;
};

} // namespace nimbrel::bench
