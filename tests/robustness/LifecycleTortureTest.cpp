// A host's whole life with the plug-in, many times over, in one process: both built binaries
// loaded, created, prepared, played, saved and restored, switched between programs, automated,
// shown, re-prepared, released and destroyed, with two instances alive at once and one destroyed
// while the other plays. Whatever a host pays for that (bad samples, late output, threads or
// memory left behind) is counted here.

#include "HostRig.h"
#include "HostedPlugin.h"
#include "MessagePump.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <malloc.h>
#include <map>
#include <random>
#include <thread>
#include <unistd.h>

using namespace nimbrel::test;

namespace
{
// The short form in the test command; scripts/torture.sh runs the long one.
#if NIMBREL_TORTURE_SANITIZED
constexpr int defaultCycles = 4;
#else
constexpr int defaultCycles = 12;
#endif

constexpr int numChannels = 2;
// +24 dBFS: input stays within ±0.5, so anything louder means the processing ran away.
constexpr float absurdLevel = 15.85f;
// What the other threads do while a pair plays: the audio thread plays on until they are done.
constexpr int controlStepsPerCycle = 6;
constexpr int editorTicks = 4;
constexpr int blocksAfterPartnerGone = 16;

const double rates[] = {44100.0, 48000.0, 96000.0, 22050.0, 88200.0, 32000.0, 192000.0};
const int blockSizes[] = {64, 512, 128, 1024, 32, 256, 1, 2048, 480};

struct CyclePlan
{
    PluginFormat first, second;
    double rate, otherRate;
    int block, otherBlock;
};

CyclePlan planFor (int cycle)
{
    // Every pairing of the formats, so each binary also shares the process with the other.
    static const PluginFormat pairs[][2] = {{PluginFormat::vst3, PluginFormat::vst3},
                                            {PluginFormat::lv2, PluginFormat::lv2},
                                            {PluginFormat::vst3, PluginFormat::lv2},
                                            {PluginFormat::lv2, PluginFormat::vst3}};
    const auto& pair = pairs[cycle % 4];
    const auto numRates = (int)std::size (rates), numBlocks = (int)std::size (blockSizes);
    return {pair[0],
            pair[1],
            rates[cycle % numRates],
            rates[(cycle + 3) % numRates],
            blockSizes[cycle % numBlocks],
            blockSizes[(cycle + 4) % numBlocks]};
}

int countThreads()
{
    int count = 0;
    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir (dir);
    }
    return count;
}

std::string threadNames()
{
    std::string names;
    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm (std::string ("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline (comm, name);
            names += " '" + name + "'";
        }
        closedir (dir);
    }
    return names;
}

/** Resident memory once the allocator has handed its free pages back: the C library keeps what
    the cycles' threads freed in arenas of their own, which would otherwise read as growth. */
double residentMegabytes()
{
    malloc_trim (0);
    std::ifstream statm ("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return (double)resident * (double)sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

double heapInUseMegabytes()
{
    const auto info = mallinfo2();
    return (double)(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

/** The first block a fresh instance plays for an impulse at its first sample, computed in-process
    through the rig with the same rate and block size: what the hosted binary must give at once. */
const std::vector<float>& referenceFirstBlock (double rate, int block)
{
    static std::map<std::pair<double, int>, std::vector<float>> cache;
    auto& reference = cache[{rate, block}];
    if (reference.empty())
    {
        QVT::HostRig rig;
        rig.prepare (rate, block);
        juce::AudioBuffer<float> audio (numChannels, block);
        audio.clear();
        for (int ch = 0; ch < numChannels; ++ch)
            audio.setSample (ch, 0, 0.5f);
        rig.process (audio);
        reference.assign (audio.getReadPointer (0), audio.getReadPointer (0) + block);
    }
    return reference;
}

/** The lag (0 .. 63 samples) at which the output best matches the reference. */
int bestLag (const float* output, const std::vector<float>& reference)
{
    const int n = (int)reference.size();
    int best = 0;
    double bestSum = -1.0;
    for (int lag = 0; lag < std::min (n, 64); ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i + lag < n; ++i)
            sum += (double)output[i + lag] * reference[(size_t)i];
        if (sum > bestSum)
        {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

/** What the run found; each count is a fault of the plug-in or its framework. */
struct Findings
{
    std::atomic<long> blocks{0};
    long samples = 0;
    long absurdSamples = 0, lateFirstBlocks = 0, reportedLatencies = 0, loadFailures = 0;
    std::string firstAbsurd, firstLate, firstLoadFailure;
    int editorsOpened = 0, controlSteps = 0, partnersDestroyedWhilePlaying = 0;
};

/** One hosted instance and the buffers its audio thread plays with. */
struct Instance
{
    Instance (PluginFormat f, const char* role) : format (f), name (std::string (formatName (f)) + " " + role) {}

    bool load (double rate, int block, Findings& findings)
    {
        juce::String error;
        plugin = loadBuiltPlugin (format, rate, block, error);
        if (plugin == nullptr && findings.loadFailures++ == 0)
            findings.firstLoadFailure = name + ": " + error.toStdString();
        return plugin != nullptr;
    }

    /** Host's preparing thread, never during a block. */
    void prepare (double rate, int block)
    {
        plugin->releaseResources();
        plugin->prepareToPlay (rate, block);
        preparedRate = rate;
        preparedBlock = block;
        audio.setSize (numChannels, std::max (block, 1));
    }

    /** Audio thread: one block, checked. A new instance's first block is an impulse that must come
        back at once, as the in-process plug-in gives it; later blocks play noise of random length. */
    void playBlock (std::mt19937& random, Findings& findings)
    {
        const bool first = fresh;
        fresh = false;
        const int n = first ? preparedBlock : 1 + (int)(random() % (unsigned)preparedBlock);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), numChannels, n);
        block.clear();
        if (first)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                block.setSample (ch, 0, 0.5f);
        }
        else if (random() % 8 != 0)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, (float)((random() & 0xffff) / 65536.0 - 0.5));
        }

        juce::MidiBuffer midi;
        plugin->processBlock (block, midi);
        ++findings.blocks;
        findings.samples += n;

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const auto v = block.getSample (ch, i);
                if (!std::isfinite (v) || std::abs (v) >= absurdLevel)
                    if (findings.absurdSamples++ == 0)
                        findings.firstAbsurd = name + ": " + std::to_string (v) + " at sample " + std::to_string (i) +
                                               " of a " + std::to_string (n) + "-sample block at " +
                                               std::to_string (preparedRate) + " Hz";
            }

        if (first)
        {
            // JUCE's LV2 host reads the latency port after each run, so this is the port's value.
            if (plugin->getLatencySamples() != 0)
                ++findings.reportedLatencies;
            const auto& reference = referenceFirstBlock (preparedRate, n);
            const auto* out = block.getReadPointer (0);
            float peak = 0.0f, error = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                peak = std::max (peak, std::abs (reference[(size_t)i]));
                error = std::max (error, std::abs (out[i] - reference[(size_t)i]));
            }
            if (!(peak > 0.0f && error <= 1.0e-3f * peak) && findings.lateFirstBlocks++ == 0)
                findings.firstLate = name + ": first " + std::to_string (n) + "-sample block at " +
                                     std::to_string (preparedRate) + " Hz off by " + std::to_string (error) +
                                     " (reference peak " + std::to_string (peak) + "), best match at a lag of " +
                                     std::to_string (bestLag (out, reference));
        }
    }

    const PluginFormat format;
    const std::string name;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> audio;
    // JUCE's LV2 host does not pass the rate on to its own getSampleRate().
    double preparedRate = 0.0;
    int preparedBlock = 0;
    bool fresh = true;
};

/** Runs the cycles. The test's main thread is the host's message thread; an audio thread plays;
    a control thread (VST3) restores states, changes programs and sets parameters while it plays.
    JUCE's LV2 host wants those calls on its message thread, which is a second thread all the same. */
class Torture
{
public:
    explicit Torture (Findings& f) : findings (f) {}

    bool runCycle (int cycle)
    {
        const auto plan = planFor (cycle);
        std::mt19937 random ((std::uint32_t)cycle + 1u);
        auto a = std::make_unique<Instance> (plan.first, "first");
        auto b = std::make_unique<Instance> (plan.second, "second");
        if (!a->load (plan.rate, plan.block, findings) || !b->load (plan.rate, plan.block, findings))
            return false;
        a->prepare (plan.rate, plan.block);
        b->prepare (plan.rate, plan.block);
        for (auto* instance : {a.get(), b.get()})
            if (instance->plugin->getLatencySamples() != 0)
                ++findings.reportedLatencies;

        // Both play while the other threads restore, change programs, set parameters and show editors.
        // The first blocks, which must sound as a fresh instance's, play before anything is changed.
        std::atomic<bool> stop{false}, bPlays{true}, bStopped{false}, firstBlocksPlayed{false};
        std::atomic<int> controlDone{0};
        std::thread audio (
            [&]
            {
                std::mt19937 audioRandom ((std::uint32_t)cycle * 7u + 3u);
                a->playBlock (audioRandom, findings);
                b->playBlock (audioRandom, findings);
                firstBlocksPlayed = true;
                while (!stop)
                {
                    a->playBlock (audioRandom, findings);
                    if (bPlays)
                        b->playBlock (audioRandom, findings);
                    else
                        bStopped = true;
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                }
            });

        const bool controlOnOwnThread = plan.first == PluginFormat::vst3 && plan.second == PluginFormat::vst3;
        while (!firstBlocksPlayed)
            pumpMessages (1);
        std::thread control (
            [&]
            {
                if (controlOnOwnThread)
                    for (int step = 0; step < controlStepsPerCycle; ++step)
                    {
                        controlStep (*a, *b, step, random);
                        ++controlDone;
                    }
            });

        std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
        for (int tick = 0; controlDone < controlStepsPerCycle || tick < 2 * editorTicks + 4; ++tick)
        {
            if (tick == 3)
            {
                keepXErrorsNonFatal();
                for (auto* instance : {a.get(), b.get()})
                    if (auto* editor = instance->plugin->createEditorIfNeeded())
                    {
                        editor->addToDesktop (0);
                        editor->setVisible (true);
                        editors.emplace_back (editor);
                        ++findings.editorsOpened;
                    }
            }
            if (tick == 3 + editorTicks)
                editors.clear();
            if (!controlOnOwnThread && controlDone < controlStepsPerCycle && tick % 2 == 0)
            {
                controlStep (*a, *b, controlDone, random);
                ++controlDone;
            }
            pumpMessages (10);
        }
        control.join();
        findings.controlSteps += controlDone;

        // The second instance goes while the first plays on.
        bPlays = false;
        while (!bStopped)
            pumpMessages (1);
        b->plugin->releaseResources();
        b.reset();
        ++findings.partnersDestroyedWhilePlaying;
        const long blocksBefore = findings.blocks;
        while (findings.blocks < blocksBefore + blocksAfterPartnerGone)
            pumpMessages (1);
        stop = true;
        audio.join();

        // Prepared again at another rate and block size, it plays from a fresh start.
        a->prepare (plan.otherRate, plan.otherBlock);
        for (int block = 0; block < 8; ++block)
            a->playBlock (random, findings);
        a->plugin->releaseResources();
        a.reset();
        pumpMessages (10);
        return true;
    }

private:
    /** A host's control calls while the instances play: parameters, programs, state. */
    void controlStep (Instance& a, Instance& b, int step, std::mt19937& random)
    {
        auto& target = step % 2 == 0 ? a : b;
        auto& plugin = *target.plugin;
        switch (step % 3)
        {
            case 0:
                for (auto* p : plugin.getParameters())
                    if (QVT::Parameters::find (p->getName (64).toStdString()) != nullptr)
                        p->setValueNotifyingHost ((float)((random() & 0xffff) / 65535.0));
                break;
            case 1:
                if (plugin.getNumPrograms() > 0)
                    plugin.setCurrentProgram ((int)(random() % (unsigned)plugin.getNumPrograms()));
                break;
            default:
            {
                juce::MemoryBlock saved;
                plugin.getStateInformation (saved);
                if (earlierState.getSize() > 0 && earlierFormat == target.format)
                    plugin.setStateInformation (earlierState.getData(), (int)earlierState.getSize());
                earlierState = saved;
                earlierFormat = target.format;
                break;
            }
        }
    }

    Findings& findings;
    juce::MemoryBlock earlierState;
    PluginFormat earlierFormat = PluginFormat::vst3;
};

int cyclesToRun()
{
    if (const char* text = std::getenv ("NIMBREL_TORTURE_CYCLES"))
        return std::max (1, std::atoi (text));
    return defaultCycles;
}

// The host's own threads that outlive any plug-in (its timer thread) are started before counting.
struct HostTimer : juce::Timer
{
    void timerCallback() override { stopTimer(); }
};

// One scenario, many asserts: the cycles only mean something together.
TEST (LifecycleTorture, aHostPaysNothingForAThousandLivesOfThePlugin)
{
    // One malloc arena for the whole process. With one per thread, the C library keeps what each
    // cycle's short-lived threads freed: resident memory then grew by tens of MB over a few hundred
    // cycles while the memory in use stayed flat (mallinfo2), which would hide a real leak.
    mallopt (M_ARENA_MAX, 1);
    HostTimer hostTimer;
    hostTimer.startTimer (1);
    pumpMessages (20);
    const int threadsBefore = countThreads();
    const auto namesBefore = threadNames();

    Findings findings;
    Torture torture (findings);
    const int cycles = cyclesToRun();
    const int early = std::min (10, cycles);
    double residentEarly = 0.0, heapEarly = 0.0;
    int cyclesRun = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle)
    {
        ASSERT_TRUE (torture.runCycle (cycle - 1)) << findings.firstLoadFailure;
        cyclesRun = cycle;
        if (cycle == early)
        {
            residentEarly = residentMegabytes();
            heapEarly = heapInUseMegabytes();
        }
        if (cycle % 100 == 0)
            std::cout << "[ torture  ] cycle " << cycle << ", resident " << residentMegabytes() << " MB, heap in use "
                      << heapInUseMegabytes() << " MB, " << countThreads() << " threads" << std::endl;
    }
    const double residentLast = residentMegabytes(), heapLast = heapInUseMegabytes();

    // Threads a plug-in ends as its last instance goes may take a moment to finish.
    int threadsAfter = countThreads();
    for (int wait = 0; wait < 500 && threadsAfter > threadsBefore; ++wait)
    {
        pumpMessages (10);
        threadsAfter = countThreads();
    }

    std::cout << "[ torture  ] " << cyclesRun << " cycles, " << findings.blocks << " blocks, " << findings.samples
              << " samples; absurd samples " << findings.absurdSamples << ", late first blocks "
              << findings.lateFirstBlocks << ", reported latencies " << findings.reportedLatencies << ", "
              << findings.editorsOpened << " editors, " << findings.controlSteps << " control steps; threads "
              << threadsBefore << " before, " << threadsAfter << " after; resident " << residentEarly << " MB at cycle "
              << early << ", " << residentLast << " MB at cycle " << cyclesRun << "; heap in use " << heapEarly
              << " MB, then " << heapLast << " MB" << std::endl;

    EXPECT_EQ (findings.absurdSamples, 0) << "non-finite or above +24 dBFS, first: " << findings.firstAbsurd;
    EXPECT_EQ (findings.lateFirstBlocks, 0) << findings.firstLate;
    EXPECT_EQ (findings.reportedLatencies, 0);
    EXPECT_EQ (findings.editorsOpened, 2 * cyclesRun);
    EXPECT_EQ (findings.controlSteps, controlStepsPerCycle * cyclesRun);
    EXPECT_EQ (findings.partnersDestroyedWhilePlaying, cyclesRun);
    EXPECT_LE (threadsAfter, threadsBefore) << "threads before:" << namesBefore << "\nafter:" << threadNames();
#if !NIMBREL_TORTURE_SANITIZED
    // The sanitizers keep freed memory aside for a while; only the plain build's figure means a leak.
    if (cyclesRun > early)
    {
        EXPECT_LT (residentLast - residentEarly, 6.0) << "resident memory grew from cycle " << early;
    }
#endif
}

} // namespace
