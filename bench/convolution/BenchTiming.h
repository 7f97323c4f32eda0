#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace nimbrel::bench
{
/** CPU time of the whole process (all threads) in nanoseconds: a reference that works in helper
    threads is charged for them too. */
inline double processCpuNs()
{
    timespec ts {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) * 1e9 + static_cast<double> (ts.tv_nsec);
}

/** Times every call of a block-processing loop and reports, per sample of audio, the process CPU
    time, plus the most expensive call and the 99.9th percentile against the average call. */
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
            const auto t0 = std::chrono::steady_clock::now();
            processOneBlock();
            const auto t1 = std::chrono::steady_clock::now();
            if (calls.size() < calls.capacity())
                calls.push_back (std::chrono::duration<double, std::nano> (t1 - t0).count());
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
        state.counters["wall_ns_per_sample"] = sum / (static_cast<double> (sorted.size()) * static_cast<double> (blockSamples));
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
