// The reverb engine's cost at 48 kHz stereo, at rest and while damper slots cross-fade, and the
// cost of preparing it. Each figure comes with references measured in the same run: the engine of
// a recorded commit (NIMBREL_ENGINE_BEFORE, when the build could take it from the repository's
// history) and one multi-stage convolver with the longest tail.
//
//   nimbrel_bench_engine --benchmark_counters_tabular=true

#include "NimbrelDsp.h"
#include "PartitionModel.h"
#include "TestSignals.h"
#include "ir/ImpulseResponses.h"
#ifdef NIMBREL_ENGINE_BEFORE
#include "EngineBefore.h"
#endif

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Thread CPU time: the machine is shared, and wall time would count other programs' turns.
double cpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}
constexpr double rate = 48000.0;
constexpr int audioSecond = 48000;

// Today's engine and, where the build has it, the recorded commit's, driven alike.
struct Today
{
    std::unique_ptr<QVT::NimbrelDsp> dsp = std::make_unique<QVT::NimbrelDsp>();
    void prepare (double r, int block) { dsp->prepareToPlay (r, block, 2, 2); }
    void change (int index, float value) { dsp->parameterChanged (index, value); }
    void process (int n, float* const* channels) { dsp->processFloat (n, channels, channels); }
};

#ifdef NIMBREL_ENGINE_BEFORE
struct Before
{
    before::EnginePtr dsp = before::create();
    void prepare (double r, int block) { before::prepare (*dsp, r, block, 2, 2); }
    void change (int index, float value) { before::parameterChanged (*dsp, index, value); }
    void process (int n, float* const* channels) { before::process (*dsp, n, channels); }
};
#endif

template <typename Engine>
struct Rig
{
    explicit Rig (int blockSize) : block (blockSize)
    {
        engine.prepare (rate, block);
        audio[0] = audio[1] = nimbrel::test::noise ((size_t)block, 1, 0.5);
    }

    /** One block in place; returns its CPU time in seconds. */
    double block1()
    {
        float* channels[2] = {audio[0].data(), audio[1].data()};
        const double start = cpuSeconds();
        engine.process (block, channels);
        return cpuSeconds() - start;
    }

    void run (int samples)
    {
        for (int done = 0; done < samples; done += block)
            block1();
    }

    /** A damper change from the host, carried out after the usual wait. */
    void switchDamper (float value)
    {
        engine.change (QVT::Parameters::damper, value);
        run (49152 + block);
    }

    /** The engine at rest, well after preparation, with `slots` sounding (damper switches). */
    void settle (int slots)
    {
        run (7 * audioSecond);
        const float values[] = {9.0f, 8.0f, 7.0f};
        for (int s = 1; s < slots; ++s)
            switchDamper (values[s - 1]);
    }

    /** A second of audio: adds its CPU time to total and keeps the longest block's. */
    void second (double& total, double& worst)
    {
        for (int done = 0; done < audioSecond; done += block)
        {
            const double t = block1();
            worst = std::max (worst, t);
            total += t;
        }
    }

    int block;
    Engine engine;
    std::vector<float> audio[2];
};

/** Seconds that one multi-stage convolver with the longest tail takes for a second of audio. */
double referenceSeconds (int block)
{
    const auto tail = QVT::IR::tail (48000, QVT::IR::numTails - 1);
    fftconvolver::MultiStageConvolver convolver;
    const size_t head = std::max<size_t> (1, (size_t)block);
    size_t h = 1;
    while (h < head)
        h <<= 1;
    convolver.init (h, std::max<size_t> (2 * h, 8192), tail.data, tail.length);
    std::vector<float> in ((size_t)block, 0.25f), out ((size_t)block);
    const double start = cpuSeconds();
    for (int done = 0; done < audioSecond; done += block)
        convolver.process (in.data(), out.data(), (size_t)block);
    return cpuSeconds() - start;
}

// Arguments: block size, slots sounding (1: at rest, 2 or 4: during cross-fades). With the
// recorded commit's engine in the build, both engines run the same seconds in turn, and the
// ratios to it are the figures to read (vs_before: CPU; worst_vs_before: the longest block).
// During cross-fades a second engine at rest takes its turns too (vs_rest).
void engineProcessing (benchmark::State& state)
{
    const int block = (int)state.range (0);
    const int slots = (int)state.range (1);

    Rig<Today> rig (block);
    rig.settle (slots);
#ifdef NIMBREL_ENGINE_BEFORE
    Rig<Before> old (block);
    old.settle (slots);
    double oldTotal = 0, oldWorst = 0;
#endif

    std::unique_ptr<Rig<Today>> atRest;
    double restTotal = 0, restWorst = 0;
    if (slots > 1)
    {
        atRest = std::make_unique<Rig<Today>> (block);
        atRest->settle (1);
    }

    const double reference = referenceSeconds (block);
    double worstBlock = 0, total = 0;
    for (auto _ : state)
    {
        rig.second (total, worstBlock);
#ifdef NIMBREL_ENGINE_BEFORE
        old.second (oldTotal, oldWorst);
#endif
        if (atRest != nullptr)
            atRest->second (restTotal, restWorst);
    }
    if (atRest != nullptr)
        state.counters["vs_rest"] = total / restTotal;

    const double perAudioSecond = total / (double)state.iterations();
    const double deadline = (double)block / rate;
    state.counters["cpu_per_audio_s_pct"] = 100.0 * perAudioSecond;
    state.counters["worst_block_vs_deadline"] = worstBlock / deadline;
    state.counters["vs_one_convolver"] = perAudioSecond / reference;
#ifdef NIMBREL_ENGINE_BEFORE
    state.counters["before_worst_vs_deadline"] = oldWorst / deadline;
    state.counters["vs_before"] = total / oldTotal;
    state.counters["worst_vs_before"] = worstBlock / oldWorst;
#endif
}

BENCHMARK (engineProcessing)
    ->ArgsProduct ({{32, 64, 256, 1024}, {1, 2, 4}})
    ->ArgNames ({"block", "slots"})
    ->Iterations (3)
    ->Unit (benchmark::kMillisecond);

// The first preparation at a rate (the engine's responses built from the stored ones), in CPU
// seconds, and the recorded commit's beside it.
template <typename Engine>
double prepareSeconds (double sampleRate)
{
    const double start = cpuSeconds();
    {
        Engine engine;
        engine.prepare (sampleRate, 512);
    }
    return cpuSeconds() - start;
}

// Rates with no small ratio to the stored ones among the usual ones; 383640 Hz is the rate
// within 8 ... 384 kHz whose conversion costs most; 1234567.8 Hz lies beyond any host's rates
// but is accepted, and its responses are ten times the usual length.
constexpr double preparationRates[] = {12345.678, 44100.0,  48000.0,  96000.0,  123456.78,
                                       192000.0,  383640.0, 384000.0, 1234567.8};

void enginePreparation (benchmark::State& state)
{
    const double sampleRate = preparationRates[state.range (0)];
    state.SetLabel (std::to_string (sampleRate) + " Hz");
    double total = 0;
#ifdef NIMBREL_ENGINE_BEFORE
    double oldTotal = 0;
#endif
    for (auto _ : state)
    {
        total += prepareSeconds<Today> (sampleRate);
#ifdef NIMBREL_ENGINE_BEFORE
        oldTotal += prepareSeconds<Before> (sampleRate);
#endif
    }
    state.counters["seconds"] = total / (double)state.iterations();
#ifdef NIMBREL_ENGINE_BEFORE
    state.counters["before_seconds"] = oldTotal / (double)state.iterations();
    state.counters["vs_before"] = total / oldTotal;
#endif
}

BENCHMARK (enginePreparation)->DenseRange (0, 8)->Iterations (1)->Unit (benchmark::kMillisecond);

// Heap that engines hold once prepared, as a session holds them: the first at a rate (which
// builds the shared responses) and each further one, and the further ones' preparation time.
// The plug-in's own figures (with the processor and the framework) come from bench/instances.
double heapBytes()
{
    const auto info = mallinfo2();
    return (double)(info.uordblks + info.hblkhd);
}

struct Footprint
{
    double firstHeap = 0, furtherHeap = 0, furtherSeconds = 0;
};

template <typename Engine>
Footprint footprint (double sampleRate, int block)
{
    constexpr int further = 3;
    Footprint f;
    {
        std::vector<std::unique_ptr<Engine>> session;
        for (int i = 0; i <= further; ++i)
        {
            const double heap = heapBytes();
            const double start = cpuSeconds();
            session.push_back (std::make_unique<Engine>());
            session.back()->prepare (sampleRate, block);
            const double seconds = cpuSeconds() - start;
            if (i == 0)
                f.firstHeap = heapBytes() - heap;
            else
                f.furtherHeap += (heapBytes() - heap) / further, f.furtherSeconds += seconds / further;
        }
    }
    malloc_trim (0);
    return f;
}

void engineMemory (benchmark::State& state)
{
    const double sampleRate = (double)state.range (0);
    const int block = (int)state.range (1);
    constexpr double megabyte = 1024.0 * 1024.0;
    Footprint today;
#ifdef NIMBREL_ENGINE_BEFORE
    Footprint old;
#endif
    for (auto _ : state)
    {
        today = footprint<Today> (sampleRate, block);
#ifdef NIMBREL_ENGINE_BEFORE
        old = footprint<Before> (sampleRate, block);
#endif
    }
    state.counters["first_heap_MB"] = today.firstHeap / megabyte;
    state.counters["further_heap_MB"] = today.furtherHeap / megabyte;
    state.counters["further_prepare_ms"] = 1000.0 * today.furtherSeconds;
#ifdef NIMBREL_ENGINE_BEFORE
    state.counters["before_first_MB"] = old.firstHeap / megabyte;
    state.counters["before_further_MB"] = old.furtherHeap / megabyte;
    state.counters["before_further_ms"] = 1000.0 * old.furtherSeconds;
#endif
}

BENCHMARK (engineMemory)
    ->ArgsProduct ({{48000, 96000}, {64, 512, 1024}})
    ->ArgNames ({"rate", "block"})
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);

// The operation-count model at each head block: the layout the engine chooses for its tails,
// its flops per sample and channel against the best non-uniform partition of the same response,
// and the former layout (three stages, per channel). No timing.
void partitionModel (benchmark::State& state)
{
    namespace model = fftconvolver::PartitionModel;
    const auto head = (size_t)state.range (0);
    const size_t length = QVT::IR::tail (48000, QVT::IR::numTails - 1).length;
    const auto layout = QVT::NimbrelDsp::tailLayoutFor (48000.0, (int)head);
    const double chosenFlops = model::layoutFlops (head, layout.frontBlocks, layout.lateBlock, length);
    // The former engine: three stages, the late partition length with the fewest flops for the
    // tail with the early reflections.
    size_t formerLate = 2 * head;
    for (size_t t = 2 * head; t <= 65536; t *= 2)
        if (model::threeStageFlops (head, t, length + 4799) < model::threeStageFlops (head, formerLate, length + 4799))
            formerLate = t;
    const double formerFlops = model::threeStageFlops (head, formerLate, length + 4799);
    double bestFlops = 0;
    std::vector<model::Stage> best;
    for (auto _ : state)
        best = model::bestPartition (head, length, &bestFlops);

    // Stages as partition length and offset: H from 0 and from T' for each front T', then each
    // front block and the late block from twice their length.
    std::string chosen = std::to_string (head) + "@0";
    for (size_t b = 2 * head; b <= layout.lateBlock; b *= 2)
        if ((layout.frontBlocks & b) != 0 || b == layout.lateBlock)
            chosen += " " + std::to_string (b) + "@" + std::to_string (2 * b);
    std::string stages;
    for (const auto& s : best)
        stages += std::to_string (s.partitions) + "x" + std::to_string (s.blockSize) + " ";
    std::printf ("block %zu: chosen %s (%.0f flops/sample), best %s(%.0f), former %zu/%zu/%zu (%.0f)\n", head,
                 chosen.c_str(), chosenFlops, stages.c_str(), bestFlops, head, head, formerLate, formerFlops);
    state.counters["late_block"] = (double)layout.lateBlock;
    state.counters["chosen_flops"] = chosenFlops;
    state.counters["best_flops"] = bestFlops;
    state.counters["chosen_vs_best"] = chosenFlops / bestFlops;
    state.counters["former_vs_best"] = formerFlops / bestFlops;
}

BENCHMARK (partitionModel)->Arg (32)->Arg (64)->Arg (256)->Arg (1024)->ArgName ("block")->Iterations (1);

} // namespace

BENCHMARK_MAIN();
