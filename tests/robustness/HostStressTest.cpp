#include "ParameterTable.h"
#include "AudioThreadProbe.h"
#include "HostedPlugin.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

using namespace nimbrel::test;

namespace
{
// The rates a host may run at, the odd ones included: each takes its own conversion of the
// impulse responses.
const double hostRates[] = {22050.0, 32000.0, 37800.0, 44056.0,  44100.0, 48000.0,
                            50000.0, 88200.0, 96000.0, 176400.0, 192000.0};
// The maximum block size each segment is prepared with, in turn with the rates.
const int preparedSizes[] = {512, 4096, 37, 1024, 1, 160, 2048, 4096, 999, 64, 256};
constexpr int largestBlock = 4096;
constexpr int numChannels = 2;

// Audio per segment, bounded in blocks so that tiny prepared sizes stay quick. Sanitizer builds
// run many times slower, so they play fewer blocks of the same session: every rate, block-size
// kind, automation, bypass, state and editor step still happens.
#if NIMBREL_STRESS_SHORT
constexpr double secondsPerSegment = 0.06;
constexpr int maxBlocksPerSegment = 120;
#else
constexpr double secondsPerSegment = 0.25;
constexpr int maxBlocksPerSegment = 700;
#endif

// What the other threads do while each segment plays. The audio thread keeps playing until they
// are done, however slow the machine, so every count below is the same on every run.
constexpr int stateStepsPerSegment = 3; // state round trips into a fresh instance
constexpr int editorOpenTicks = 5;      // message-loop turns the editors stay open
constexpr int ticksBeforeEditors = 3;   // message-loop turns after a preparation before they open
constexpr double segmentLimitSeconds = 600.0;

// Input stays within ±1. The loudest path (mix 1, +20 dB treble shelf on the wet signal, the
// plate's resonances) stays far below this; anything near it means the processing ran away.
constexpr float outputBound = 64.0f;

struct Segment
{
    double rate;
    int maxBlock;
    bool doublePrecision;
};

std::uint64_t hashSamples (std::uint64_t hash, const void* data, size_t bytes)
{
    auto* p = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < bytes; ++i)
        hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

/** One plug-in instance played through a scripted session: block sizes, automation of every
    parameter, input and host bypass all come from its fixed seed, so two instances with the same
    seed must give identical output. Audio-thread members are read only after that thread ends. */
class StressedInstance
{
public:
    StressedInstance (PluginFormat format, std::uint32_t seed) : random (seed)
    {
        juce::String error;
        plugin = loadBuiltPlugin (format, 48000.0, 512, error);
        loadError = error.toStdString();
        if (plugin != nullptr)
            plugin->setPlayHead (&transport);
        if (plugin != nullptr && format == PluginFormat::lv2)
            hostBypass = plugin->getBypassParameter();
        floats.setSize (numChannels, largestBlock);
        doubles.setSize (numChannels, largestBlock);
        input.setSize (numChannels, largestBlock);
        blockHashes.reserve (20000);
        if (plugin != nullptr)
            for (auto* p : plugin->getParameters())
                if (p != plugin->getBypassParameter())
                    automated.push_back (
                        {p, p->getName (64) == QVT::Parameters::describe (QVT::Parameters::damper).id ? 0.01 : 0.3,
                         p->getValue()});
    }

    /** Host's preparing thread (here the message thread), never during a block. */
    void prepare (const Segment& segment)
    {
        plugin->releaseResources();
        useDoubles = segment.doublePrecision && plugin->supportsDoublePrecisionProcessing();
        plugin->setProcessingPrecision (useDoubles ? juce::AudioProcessor::doublePrecision
                                                   : juce::AudioProcessor::singlePrecision);
        plugin->prepareToPlay (segment.rate, segment.maxBlock);
        maxBlock = segment.maxBlock;
    }

    /** Audio thread: one block of the script. Blocks within the prepared size run inside the
        probe's watch; larger ones (a host breaking its promise) only have to come out safe. */
    void processOneBlock (AudioThreadProbe& probe, bool allowOversizeBlocks)
    {
        const int n = drawBlockSize (allowOversizeBlocks);
        automate();
        if (random() % 24 == 0)
            bypassed = !bypassed;
        // JUCE's LV2 host processes a "bypassed" block like any other: bypass reaches the plug-in
        // only through its lv2:enabled port, which the host drives as its bypass parameter.
        if (hostBypass != nullptr)
            hostBypass->setValue (bypassed ? 1.0f : 0.0f);
        fillInput (n);

        juce::MidiBuffer midi;
        if (useDoubles)
            run (doubles, n, midi, probe);
        else
            run (floats, n, midi, probe);
        ++numBlocks;
        numSamples += n;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::string loadError;

    int maxBlock = 0;
    long numBlocks = 0, numSamples = 0, numOversizeBlocks = 0, numBypassedBlocks = 0;
    long numBadBlocks = 0, numBypassMismatches = 0;
    std::string firstBadBlock;
    float peak = 0.0f;
    std::vector<std::uint64_t> blockHashes;

private:
    /** The session plays with its transport running, as a host does while it automates. JUCE's
        VST3 host echoes every value set on the audio thread to the edit controller from a timer,
        and JUCE's VST3 plug-in applies controller values to its processor only while the
        transport is stopped: stopped, that echo could land in the middle of a block with a value
        one block old, at a moment that depends on the message thread. */
    struct RunningTransport : juce::AudioPlayHead
    {
        explicit RunningTransport (const long& samplesPlayed) : played (samplesPlayed) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo position;
            position.setIsPlaying (true);
            position.setTimeInSamples ((juce::int64)played);
            return position;
        }

        const long& played;
    };

    struct Automated
    {
        juce::AudioProcessorParameter* parameter;
        double jumpChance;
        float value;
    };

    int drawBlockSize (bool allowOversizeBlocks)
    {
        switch (random() % 10)
        {
            case 0:
                return 0;
            case 1:
                return 1;
            case 2:
                return maxBlock;
            case 3:
                if (allowOversizeBlocks && maxBlock < largestBlock)
                    return maxBlock + 1 + (int)(random() % (unsigned)(largestBlock - maxBlock));
                return maxBlock;
            default:
                return 1 + (int)(random() % (unsigned)maxBlock);
        }
    }

    double uniform() { return (random() & 0xffffff) / double (0x1000000); }

    // Every parameter moves every block: mostly a small random step, sometimes a jump anywhere.
    // The damper jumps rarely, so that its delayed switch gets to happen now and then.
    void automate()
    {
        for (auto& a : automated)
        {
            if (uniform() < a.jumpChance)
                a.value = (float)uniform();
            else
                a.value = juce::jlimit (0.0f, 1.0f, a.value + (float)(uniform() - 0.5) * 0.004f);
            a.parameter->setValue (a.value);
        }
    }

    void fillInput (int n)
    {
        const auto kind = random() % 16;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* x = input.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                x[i] = kind == 0 ? 0.0f : (float)(uniform() * 2.0 - 1.0);
            if (kind == 1 && n > 0)
                x[0] = 1.0f;
        }
    }

    template <typename Sample>
    void run (juce::AudioBuffer<Sample>& storage, int n, juce::MidiBuffer& midi, AudioThreadProbe& probe)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                storage.setSample (ch, i, (Sample)input.getSample (ch, i));

        // A view of the first n samples: it refers to the storage and allocates nothing.
        juce::AudioBuffer<Sample> block (storage.getArrayOfWritePointers(), numChannels, n);
        if (n <= maxBlock)
        {
            AudioThreadProbe::Section section (probe);
            process (block, midi);
        }
        else
        {
            ++numOversizeBlocks;
            process (block, midi);
        }
        check (block);
    }

    template <typename Sample>
    void process (juce::AudioBuffer<Sample>& block, juce::MidiBuffer& midi)
    {
        if (bypassed)
            plugin->processBlockBypassed (block, midi);
        else
            plugin->processBlock (block, midi);
    }

    template <typename Sample>
    void check (const juce::AudioBuffer<Sample>& block)
    {
        std::uint64_t hash = 14695981039346656037ull;
        bool bad = false, mismatch = false;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* y = block.getReadPointer (ch);
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto v = (float)y[i];
                if (!std::isfinite (v) || std::abs (v) > outputBound)
                    bad = true;
                else
                    peak = std::max (peak, std::abs (v));
                // Host bypass without latency hands the input through untouched.
                if (bypassed && v != input.getSample (ch, i))
                    mismatch = true;
            }
            hash = hashSamples (hash, y, sizeof (Sample) * (size_t)block.getNumSamples());
        }
        blockHashes.push_back (hash);
        numBypassedBlocks += bypassed ? 1 : 0;
        numBypassMismatches += mismatch ? 1 : 0;
        if (bad && numBadBlocks++ == 0)
            firstBadBlock = "block " + std::to_string (numBlocks) + " of " + std::to_string (block.getNumSamples()) +
                            " samples at " + std::to_string (plugin->getSampleRate()) + " Hz";
    }

    std::mt19937 random;
    RunningTransport transport{numSamples};
    juce::AudioProcessorParameter* hostBypass = nullptr;
    std::vector<Automated> automated;
    juce::AudioBuffer<float> floats, input;
    juce::AudioBuffer<double> doubles;
    bool useDoubles = false, bypassed = false;
};

/** Several instances of one format played together as a session on an audio thread, while a
    second thread saves and restores one instance's state and the message thread opens and closes
    editors and re-prepares every instance between segments, as a host does. */
class StressSession
{
public:
    explicit StressSession (PluginFormat f) : format (f)
    {
        // twin plays the same script as first; other has its own. mirror only receives states.
        instances.push_back (std::make_unique<StressedInstance> (format, 1234u));
        instances.push_back (std::make_unique<StressedInstance> (format, 1234u));
        instances.push_back (std::make_unique<StressedInstance> (format, 98765u));
        mirror = std::make_unique<StressedInstance> (format, 1u);

        for (size_t i = 0; i < std::size (hostRates); ++i)
            segments.push_back ({hostRates[i], preparedSizes[i], i % 3 == 2});
    }

    bool loaded() const
    {
        for (auto& instance : instances)
            if (instance->plugin == nullptr)
                return false;
        return mirror->plugin != nullptr;
    }
    std::string loadErrors() const
    {
        std::string errors;
        for (auto& instance : instances)
            errors += instance->loadError;
        return errors + mirror->loadError;
    }

    StressedInstance& first() { return *instances[0]; }
    StressedInstance& twin() { return *instances[1]; }
    StressedInstance& other() { return *instances[2]; }

    /** Message thread: runs the whole session; returns when every thread is done. */
    void run()
    {
        // JUCE's VST3 host lets any thread save and restore (it locks the message thread); its LV2
        // host wants the message thread, which is a second thread to the audio one all the same.
        const bool stateOnOwnThread = format == PluginFormat::vst3;
        std::thread audio ([this] { playAudio(); });
        std::thread state (
            [this, stateOnOwnThread]
            {
                if (stateOnOwnThread)
                    exerciseState();
                stateDone = true;
            });
        int tick = 0, ticksSincePreparation = 0, ticksWithEditors = 0;
        std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;

        // The state thread's calls wait for the message thread (the format's rule), so this one
        // keeps delivering messages until both other threads are done.
        while (!(audioDone && stateDone))
        {
            if (requestedSegment != preparedSegment && !editors.empty())
            {
                // JUCE's LV2 host re-creates the plug-in on every preparation, which leaves its
                // open UI's pending messages pointing at the old one; close editors first.
                editors.clear();
                pumpMessages (30);
            }
            if (requestedSegment != preparedSegment && hostLock.try_lock())
            {
                for (auto& instance : instances)
                    instance->prepare (segments[(size_t)requestedSegment.load()]);
                stateStepsInSegment = 0;
                editorsDoneInSegment = false;
                hostLock.unlock();
                preparedSegment = requestedSegment.load();
                ticksSincePreparation = 0;
            }

            // Once per segment, editors of two instances open together for a few turns of the
            // message loop, then close; never in the first turns after a preparation, which JUCE's
            // LV2 host answers by re-creating the plug-in (an editor opened before its messages
            // settle can crash).
            ++tick;
            if (++ticksSincePreparation > ticksBeforeEditors && !editorsDoneInSegment && preparedSegment >= 0)
            {
                if (editors.empty())
                {
                    keepXErrorsNonFatal();
                    for (auto* instance : {&first(), &other()})
                        if (auto* editor = instance->plugin->createEditorIfNeeded())
                        {
                            editor->addToDesktop (0);
                            editor->setVisible (true);
                            editors.emplace_back (editor);
                            ++editorsOpened;
                        }
                    ticksWithEditors = 0;
                }
                else if (++ticksWithEditors >= editorOpenTicks)
                {
                    editors.clear();
                    editorsDoneInSegment = true;
                }
            }
            if (!stateOnOwnThread && !audioDone && tick % 4 == 0)
                stateStep();
            pumpMessages (10);
        }
        editors.clear();
        state.join();
        audio.join();
        for (auto& instance : instances)
            instance->plugin->releaseResources();
    }

    const PluginFormat format;
    std::vector<std::unique_ptr<StressedInstance>> instances;
    std::unique_ptr<StressedInstance> mirror;
    std::vector<Segment> segments;

    // Audio-thread results.
    // Indexed by AudioThreadProbe::Origin: product, framework, host.
    std::size_t allocations[3]{}, lockCalls[3]{}, sharedLocks[3]{}, contendedLocks[3]{}, ioCallsBy[3]{};
    std::size_t ioCalls = 0, blockingSwitches = 0;
    // State-thread results.
    int roundTrips = 0, lossyRoundTrips = 0, restores = 0;
    std::string firstLossyRoundTrip;
    int editorsOpened = 0;
    std::string segmentsOverLimit;

private:
    void playAudio()
    {
        AudioThreadProbe probe;
        const bool oversize = format == PluginFormat::lv2;
        for (int s = 0; s < (int)segments.size(); ++s)
        {
            requestedSegment = s;
            while (preparedSegment != s)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            // The segment's audio, then more until the other threads have done their part of it.
            const auto wanted = (long)(segments[(size_t)s].rate * secondsPerSegment);
            for (int block = 0; block < maxBlocksPerSegment && first().numSamples < wanted + segmentStart; ++block)
                playOneBlockOfEach (probe, oversize);
            const auto limit = juce::Time::getMillisecondCounterHiRes() + segmentLimitSeconds * 1000.0;
            while (!(editorsDoneInSegment && stateStepsInSegment >= stateStepsPerSegment))
            {
                if (juce::Time::getMillisecondCounterHiRes() > limit)
                {
                    segmentsOverLimit += " " + std::to_string (s);
                    break;
                }
                playOneBlockOfEach (probe, oversize);
                // Paced like a host's audio thread, so a slow machine's other threads get the CPU.
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            segmentStart = first().numSamples;
        }
        using Origin = AudioThreadProbe::Origin;
        for (auto origin : {Origin::product, Origin::framework, Origin::host})
        {
            allocations[(int)origin] = probe.allocations (origin);
            lockCalls[(int)origin] = probe.lockCalls (origin);
            sharedLocks[(int)origin] = probe.sharedLocks (origin);
            contendedLocks[(int)origin] = probe.contendedLocks (origin);
            ioCallsBy[(int)origin] = probe.ioCalls (origin);
        }
        ioCalls = probe.ioSystemCalls();
        blockingSwitches = probe.blockingSwitches();
        audioDone = true;
    }

    void playOneBlockOfEach (AudioThreadProbe& probe, bool oversize)
    {
        for (auto& instance : instances)
            instance->processOneBlock (probe, oversize);
    }

    // Saves the third instance's state while it plays and checks that a fresh instance given that
    // state saves it back unchanged; every third time restores the previous state into the
    // playing instance.
    void stateStep()
    {
        std::lock_guard<std::mutex> lock (hostLock);
        ++stateStepsInSegment;
        juce::MemoryBlock saved, again;
        other().plugin->getStateInformation (saved);
        mirror->plugin->setStateInformation (saved.getData(), (int)saved.getSize());
        mirror->plugin->getStateInformation (again);
        ++roundTrips;
        if (saved != again && lossyRoundTrips++ == 0)
            firstLossyRoundTrip =
                saved.toString().toStdString() + "\n  came back as\n" + again.toString().toStdString();

        if (roundTrips % 3 == 0 && earlierState.getSize() > 0)
        {
            other().plugin->setStateInformation (earlierState.getData(), (int)earlierState.getSize());
            ++restores;
        }
        earlierState = saved;
    }

    void exerciseState()
    {
        while (!audioDone)
        {
            stateStep();
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
        stateDone = true;
    }

    juce::MemoryBlock earlierState;
    std::mutex hostLock; // a host never prepares while it saves or restores state
    std::atomic<int> requestedSegment{-1}, preparedSegment{-1};
    std::atomic<bool> audioDone{false}, stateDone{false}, editorsDoneInSegment{false};
    std::atomic<int> stateStepsInSegment{0};
    long segmentStart = 0;
};

class HostStress : public ::testing::TestWithParam<PluginFormat>
{
};

// The whole hostile-host session per format. One scenario with many asserts: the instances, the
// threads and the preparations only mean something together.
TEST_P (HostStress, survivesAHostileSessionWithoutLossOrRealTimeViolations)
{
    StressSession session (GetParam());
    ASSERT_TRUE (session.loaded()) << session.loadErrors();
    session.run();

    for (auto& instance : session.instances)
    {
        SCOPED_TRACE (instance.get() == &session.other() ? "third instance" : "first or second instance");
        EXPECT_EQ (instance->numBadBlocks, 0) << "non-finite or runaway output, first: " << instance->firstBadBlock;
        // The VST3 framework stores the host's bypass flag in the state; restoring an earlier
        // state into the third instance can flip it for a block, so only the others must match.
        if (instance.get() != &session.other())
        {
            EXPECT_EQ (instance->numBypassMismatches, 0) << "bypassed blocks that changed the audio";
        }
        EXPECT_GT (instance->numBypassedBlocks, 0);
        EXPECT_GT (instance->peak, 0.0f);
    }

    EXPECT_TRUE (session.first().blockHashes == session.twin().blockHashes)
        << "two instances playing the same script gave different output";

    ASSERT_EQ (session.segmentsOverLimit, "")
        << "segments whose state and editor steps did not finish within " << segmentLimitSeconds << " s";
    const auto numSegments = (int)session.segments.size();
    EXPECT_GE (session.roundTrips, stateStepsPerSegment * numSegments);
    EXPECT_GE (session.restores, session.roundTrips / 3);
    EXPECT_EQ (session.lossyRoundTrips, 0) << session.firstLossyRoundTrip;
    EXPECT_EQ (session.editorsOpened, 2 * numSegments) << "each segment opens the editors of two instances";

    // The product's own code allocates and locks nothing on the audio thread; nothing in the
    // callback (host, framework or product) reads, writes or blocks. What the plug-in framework
    // and the host do themselves is reported below, not judged: it is not ours to change.
    if (AudioThreadProbe::watchesCalls())
    {
        const auto binary = GetParam() == PluginFormat::vst3
                                ? juce::String (NIMBREL_VST3_BUNDLE) + "/Contents/x86_64-linux/NIMBREL.so"
                                : juce::String (NIMBREL_LV2_BUNDLE) + "/libNIMBREL.so";
        EXPECT_TRUE (AudioThreadProbe::recognisesProductCodeIn (binary.toRawUTF8()));
        EXPECT_EQ (session.allocations[0], 0u) << "heap allocations by the product on the audio thread";
        EXPECT_EQ (session.lockCalls[0], 0u) << "locks taken by the product on the audio thread";
        EXPECT_EQ (session.ioCallsBy[0], 0u) << "I/O by the product on the audio thread";
        // Every read or write the kernel saw went through a watched call of the framework or host.
        EXPECT_EQ (session.ioCalls, session.ioCallsBy[1] + session.ioCallsBy[2]) << "unexplained system calls";
    }

    // Blocking is reported, not judged: the framework's own allocations and locks above can wait
    // on another thread (a malloc arena, a parameter's listener lock).

    if (GetParam() == PluginFormat::lv2)
    {
        EXPECT_GT (session.first().numOversizeBlocks, 0);
    }

    std::cout << "[ stress   ] " << formatName (GetParam()) << ": " << session.first().numBlocks << " blocks and "
              << session.first().numSamples << " samples per instance, peak " << session.first().peak << ", "
              << session.roundTrips << " state round trips, " << session.editorsOpened
              << " editors; on the audio thread "
              << "the framework made " << session.allocations[1] << " allocations and " << session.lockCalls[1]
              << " lock calls (" << session.sharedLocks[1] << " locks shared with other threads, "
              << session.contendedLocks[1] << " waits), the host " << session.allocations[2] << " allocations and "
              << session.lockCalls[2] << " lock calls; I/O calls: framework " << session.ioCallsBy[1] << ", host "
              << session.ioCallsBy[2] << "; the thread blocked " << session.blockingSwitches << " times" << std::endl;
}

// One format per executable (see CMakeLists.txt): a format's plug-in binary, once unloaded, can
// leave callbacks in JUCE's message loop that the next session would run.
INSTANTIATE_TEST_SUITE_P (Formats, HostStress, ::testing::Values (PluginFormat::NIMBREL_STRESS_FORMAT),
                          [] (const auto& testInfo) { return std::string (formatName (testInfo.param)); });

} // namespace
