// Instances of the built plug-in as a session holds them: each loaded through the framework's
// hosting, prepared and run for a block, all kept alive. Reports the memory and preparation
// time of the first instance and of each further one at one rate, against the reference of the
// same run: one instance loaded but not prepared.
//
//   xvfb-run -a nimbrel_bench_instances --benchmark_counters_tabular=true

#include "HostedPlugin.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
using nimbrel::test::PluginFormat;

constexpr int instances = 4;
constexpr int blockSize = 512;
constexpr double megabyte = 1024.0 * 1024.0;

// Heap in use counts what the instances allocated, whatever the allocator keeps for reuse.
double heapBytes()
{
    const auto info = mallinfo2();
    return (double)(info.uordblks + info.hblkhd);
}

double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double)resident * (double)sysconf (_SC_PAGESIZE);
}

// Thread CPU time: the machine is shared, and wall time would count other programs' turns. Both
// formats prepare on the calling thread.
double seconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

struct Footprint
{
    double heap, resident, time;
};

/** Loads one instance, prepares it when asked and runs a block; what that added. */
Footprint add (std::vector<std::unique_ptr<juce::AudioPluginInstance>>& session, PluginFormat format, double rate,
               bool prepare)
{
    const double heap = heapBytes(), resident = residentBytes();
    juce::String error;
    auto plugin = nimbrel::test::loadBuiltPlugin (format, rate, blockSize, error);
    if (plugin == nullptr)
        return {0, 0, 0};
    const double start = seconds();
    double prepared = start;
    if (prepare)
    {
        plugin->prepareToPlay (rate, blockSize);
        prepared = seconds();
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (block, midi);
    }
    session.push_back (std::move (plugin));
    return {heapBytes() - heap, residentBytes() - resident, prepared - start};
}

// Arguments: format (0 VST3, 1 LV2), rate in Hz.
void instanceScale (benchmark::State& state)
{
    const auto format = state.range (0) == 0 ? PluginFormat::vst3 : PluginFormat::lv2;
    const double rate = (double)state.range (1);
    Footprint reference{}, first{}, further{};
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> session;
        reference = add (session, format, rate, false);
        first = add (session, format, rate, true);
        further = {};
        for (int i = 1; i < instances; ++i)
        {
            const auto f = add (session, format, rate, true);
            further = {further.heap + f.heap / (instances - 1), further.resident + f.resident / (instances - 1),
                       further.time + f.time / (instances - 1)};
        }
        session.clear();
        // Freed pages go back to the system, so the next case pays for touching its memory too.
        malloc_trim (0);
    }
    state.counters["first_heap_MB"] = first.heap / megabyte;
    state.counters["first_rss_MB"] = first.resident / megabyte;
    state.counters["first_prepare_s"] = first.time;
    state.counters["further_heap_MB"] = further.heap / megabyte;
    state.counters["further_rss_MB"] = further.resident / megabyte;
    state.counters["further_prepare_s"] = further.time;
    state.counters["unprepared_heap_MB"] = reference.heap / megabyte;
    state.counters["further_vs_unprepared_heap"] = further.heap / std::max (reference.heap, 1.0);
}

BENCHMARK (instanceScale)
    ->ArgsProduct ({{0, 1}, {44100, 48000, 96000}})
    ->ArgNames ({"lv2", "rate"})
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
