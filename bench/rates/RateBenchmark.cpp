// The first preparation of an engine at a host rate: the process-wide store is empty, so the
// stored responses are converted to the rate and transformed before the engine can play. Rates
// with no small ratio to the stored 44.1 and 48 kHz (12345.678, 123456.78, 1234567.8 Hz) beside
// the usual 44.1, 96 and 192 kHz. Every figure is CPU seconds of the whole process (all threads),
// with its ratio to the 48 kHz first preparation measured in the same run, where nothing is
// converted. A second family times the conversion alone: the twelve responses the store converts.
//
//   nimbrel_bench_rates --benchmark_counters_tabular=true

#include "IRResampler.h"
#include "ImpulseResponses.h"
#include "NimbrelDsp.h"
#include "PlateTailStore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
// The last three: the top of the range, the rate within 8 ... 384 kHz whose conversion costs most
// (two steps, 31/16 then 33/8 from 48 kHz, with the factors StoredRateChoice picks), and the one
// whose filter costs most to design (631/630 from 44.1 kHz).
constexpr double rates[] = {12345.678, 123456.78, 1234567.8, 44100.0, 96000.0, 192000.0, 384000.0, 383640.0, 44170.0};
constexpr int blockSize = 512;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

/** CPU seconds of one engine's preparation with an empty store; the engine and its set are gone
    afterwards, so the next call is a first preparation again. */
double firstPreparation (double rate)
{
    if (QVT::PlateTailStore::liveSets() != 0)
        std::fprintf (stderr, "the store still holds a set: not a first preparation\n");
    auto engine = std::make_unique<QVT::NimbrelDsp>();
    const double start = processCpuSeconds();
    engine->prepareToPlay (rate, blockSize, 2, 2);
    return processCpuSeconds() - start;
}

/** CPU seconds of converting the twelve stored responses to rate, as the store does. */
double conversion (double rate)
{
    const auto choice = QVT::chooseStoredRate (rate);
    const int base = (int)choice.baseRate;
    QVT::IRResampler resampler;
    size_t samples = 0;
    const double start = processCpuSeconds();
    for (int t = 0; t < QVT::IR::numTails + 2; ++t)
    {
        const auto table =
            t < QVT::IR::numTails ? QVT::IR::tail (base, t) : QVT::IR::earlyReflections (base, t - QVT::IR::numTails);
        std::vector<float> response (table.data, table.data + table.length);
        resampler.convert (response, choice);
        samples += response.size();
    }
    const double seconds = processCpuSeconds() - start;
    benchmark::DoNotOptimize (samples);
    return seconds;
}

double reference = 0.0; // the 48 kHz first preparation of this run

// The process's very first preparation also pays what every later one finds done (the stored
// tables paged in, the transforms' set-up): reported as cold_cpu_s, and not the reference.
void firstPreparationAt48k (benchmark::State& state)
{
    double cold = 0.0;
    for (auto _ : state)
    {
        cold = firstPreparation (48000.0);
        reference = firstPreparation (48000.0);
    }
    state.counters["cold_cpu_s"] = cold;
    state.counters["cpu_s"] = reference;
}

void firstPreparationAtRate (benchmark::State& state)
{
    const double rate = rates[state.range (0)];
    double seconds = 0.0;
    for (auto _ : state)
        seconds = firstPreparation (rate);
    state.SetLabel (std::to_string (rate) + " Hz");
    state.counters["cpu_s"] = seconds;
    state.counters["vs_48k"] = seconds / (reference > 0.0 ? reference : 1.0);
}

void conversionAtRate (benchmark::State& state)
{
    const double rate = rates[state.range (0)];
    double seconds = 0.0;
    for (auto _ : state)
        seconds = conversion (rate);
    state.SetLabel (std::to_string (rate) + " Hz");
    state.counters["cpu_s"] = seconds;
    state.counters["vs_48k"] = seconds / (reference > 0.0 ? reference : 1.0);
}

BENCHMARK (firstPreparationAt48k)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (firstPreparationAtRate)->DenseRange (0, 8)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (conversionAtRate)->DenseRange (0, 8)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
