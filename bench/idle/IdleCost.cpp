// What loading NIMBREL costs a host outside its audio thread: the CPU time of every other thread
// of this host process while the built plug-ins play silence in real time.
//
//   nimbrel_bench_idle <vst3|lv2> <instances> <closed|open> [seconds, default 20]
//
// The host's own message thread waits for messages (it never polls), so what it spends answers
// the plug-ins' messages. Prints one table row, CPU in percent of one core over the interval:
// all non-audio threads together; of those the host's message thread, the plug-ins' message
// thread (with any other unnamed thread), and the timer threads; then the audio thread.

#include "HostedPlugin.h"
#include "MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
struct ThreadTime
{
    std::string name;
    long ticks = 0;
};

/** User plus system time of every thread of this process, in clock ticks, by thread id. */
std::map<int, ThreadTime> threadTimes()
{
    std::map<int, ThreadTime> result;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
    {
        const auto tid = entry.getFile().getFileName().getIntValue();
        std::ifstream stat (entry.getFile().getChildFile ("stat").getFullPathName().toStdString());
        std::string line;
        std::getline (stat, line);
        // The name is in parentheses and may hold spaces; the fields counted from after it.
        const auto close = line.rfind (')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields (line.substr (close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
        {
            if (i == 14)
                utime = std::stol (field);
            if (i == 15)
                stime = std::stol (field);
        }
        result[tid] = {line.substr (line.find ('(') + 1, close - line.find ('(') - 1), utime + stime};
    }
    return result;
}

void pumpMessagesFor (std::chrono::steady_clock::duration duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    juce::Timer::callAfterDelay ((int)std::chrono::duration_cast<std::chrono::milliseconds> (duration).count(), [] {});
    while (std::chrono::steady_clock::now() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: %s <vst3|lv2> <instances> <closed|open> [seconds]\n", argv[0]);
        return 2;
    }
    const auto format =
        juce::String (argv[1]) == "lv2" ? nimbrel::test::PluginFormat::lv2 : nimbrel::test::PluginFormat::vst3;
    const auto count = juce::jmax (1, std::atoi (argv[2]));
    const bool editorsOpen = juce::String (argv[3]) == "open";
    const auto seconds = argc > 4 ? std::atoi (argv[4]) : 20;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    for (int i = 0; i < count; ++i)
    {
        juce::String error;
        auto plugin = nimbrel::test::loadBuiltPlugin (format, sampleRate, blockSize, error);
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return 1;
        }
        plugin->prepareToPlay (sampleRate, blockSize);
        plugins.push_back (std::move (plugin));
    }

    std::atomic<bool> playing{true};
    std::atomic<int> audioTid{0};
    std::thread audio (
        [&]
        {
            audioTid = (int)syscall (SYS_gettid);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto period = std::chrono::microseconds ((long)(1.0e6 * blockSize / sampleRate));
            auto next = std::chrono::steady_clock::now();
            while (playing)
            {
                for (auto& plugin : plugins)
                {
                    buffer.clear();
                    plugin->processBlock (buffer, midi);
                }
                next += period;
                std::this_thread::sleep_until (next);
            }
        });

    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
    if (editorsOpen)
    {
        nimbrel::test::keepXErrorsNonFatal();
        for (auto& plugin : plugins)
        {
            if (auto* editor = plugin->createEditorIfNeeded())
            {
                editor->addToDesktop (0);
                editor->setVisible (true);
                editors.emplace_back (editor);
            }
        }
    }

    pumpMessagesFor (std::chrono::seconds (2)); // settle: windows mapped, first paints done
    const auto before = threadTimes();
    const auto start = std::chrono::steady_clock::now();
    pumpMessagesFor (std::chrono::seconds (seconds));
    const auto after = threadTimes();
    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    // The plug-ins' message thread has a name longer than Linux keeps, so it goes by the
    // process's name like every unnamed thread other than this one and the audio thread.
    const double ticksPerSecond = (double)sysconf (_SC_CLK_TCK);
    const auto mainTid = (int)getpid();
    double others = 0.0, main = 0.0, timers = 0.0, unnamed = 0.0, audioThread = 0.0;
    for (const auto& [tid, time] : after)
    {
        const auto it = before.find (tid);
        const auto percent =
            100.0 * (double)(time.ticks - (it != before.end() ? it->second.ticks : 0)) / ticksPerSecond / elapsed;
        if (percent > 0.0)
            std::fprintf (stderr, "  thread %d (%s): %.2f %%\n", tid, time.name.c_str(), percent);
        if (tid == audioTid)
        {
            audioThread += percent;
            continue;
        }
        others += percent;
        if (tid == mainTid)
            main += percent;
        else if (time.name == "JUCE Timer")
            timers += percent;
        else if (time.name == after.at (mainTid).name)
            unnamed += percent;
    }

    editors.clear();
    playing = false;
    audio.join();
    plugins.clear();

    std::printf ("| %-4s | %d | %-6s | %6.2f %% | %6.2f %% | %6.2f %% | %6.2f %% | %6.2f %% |\n", argv[1], count,
                 argv[3], others, main, unnamed, timers, audioThread);
    return 0;
}
