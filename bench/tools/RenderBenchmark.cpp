// The renderer's speed at 48000 Hz stereo, block 512, as a realtime factor: seconds of audio per
// second of CPU time on one core (the renderer runs on one thread; CPU time keeps the figure
// steady on a shared machine). File reading and writing of the same audio, measured in the same
// run, is the reference it is compared with.
#include "AudioFileIO.h"
#include "HostRig.h"
#include "ParameterTable.h"
#include "Render.h"
#include "TestSignals.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int seconds = 60; // a song's length: the fixed cost of preparation then weighs as in real use

const juce::AudioBuffer<float>& music()
{
    static const juce::AudioBuffer<float> audio = []
    {
        juce::AudioBuffer<float> a (2, seconds * (int)rate);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto n = nimbrel::test::noise ((size_t)a.getNumSamples(), 7u + (uint32_t)ch, 0.3);
            for (int i = 0; i < a.getNumSamples(); ++i)
                a.setSample (ch, i, n[(size_t)i] * (float)(0.5 + 0.5 * std::sin (i * 1.0e-4)));
        }
        return a;
    }();
    return audio;
}

juce::ScopedJuceInitialiser_GUI& framework()
{
    static juce::ScopedJuceInitialiser_GUI instance;
    return instance;
}

void realtimeCounter (benchmark::State& state, double audioSecondsPerIteration)
{
    state.counters["realtime"] =
        benchmark::Counter (audioSecondsPerIteration * (double)state.iterations(), benchmark::Counter::kIsRate);
}

// The host loop alone on a prepared processor: what every block of a render costs.
void processBlocks (benchmark::State& state)
{
    framework();
    QVT::HostRig rig (QVT::HostRig::Layout::stereoToStereo);
    if (auto error = rig.setParameterText (QVT::Parameters::describe (QVT::Parameters::damper).id,
                                           juce::String (state.range (0)));
        error.isNotEmpty())
        state.SkipWithError (error.toRawUTF8());
    rig.prepare (rate, 512);
    juce::AudioBuffer<float> buffer (2, music().getNumSamples());
    for (auto _ : state)
    {
        buffer.makeCopyOf (music(), true);
        rig.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    realtimeCounter (state, seconds);
}

// The fixed cost of every render: creating and preparing a processor.
void prepare (benchmark::State& state)
{
    framework();
    for (auto _ : state)
    {
        QVT::HostRig rig (QVT::HostRig::Layout::stereoToStereo);
        rig.prepare (rate, 512);
    }
}

// A whole render as the command does it, without the files: a fresh processor, preparation,
// input and the default tail. The realtime factor counts the output's length.
void renderCommand (benchmark::State& state)
{
    framework();
    QVT::Cli::Settings settings;
    settings.parameterTexts.emplace_back (QVT::Parameters::describe (QVT::Parameters::damper).id,
                                          juce::String (state.range (0)));
    double outputSeconds = 0.0;
    for (auto _ : state)
    {
        auto outcome = QVT::Cli::renderThroughProcessor (music(), rate, settings);
        outputSeconds = outcome.output.getNumSamples() / rate;
        benchmark::DoNotOptimize (outcome.output.getReadPointer (0));
    }
    realtimeCounter (state, outputSeconds);
}

// Reference: reading and writing the same audio as 24-bit WAV, the part of a render that is not
// the reverb.
void fileRoundTrip (benchmark::State& state)
{
    framework();
    auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nimbrel-bench", "");
    folder.createDirectory();
    auto file = folder.getChildFile ("music.wav");
    // A round trip that fails measures nothing: the run reports the reason instead of a time.
    auto error = QVT::Cli::writeAudioFile (file, music(), rate, QVT::Cli::SampleFormat::int24);
    if (error.isNotEmpty())
        state.SkipWithError (error.toRawUTF8()); // the loop is not entered
    for (auto _ : state)
    {
        QVT::Cli::AudioFileContents contents;
        error = QVT::Cli::readAudioFile (file, contents);
        if (error.isEmpty())
            error = QVT::Cli::writeAudioFile (folder.getChildFile ("copy.wav"), contents.samples, rate,
                                              QVT::Cli::SampleFormat::int24);
        if (error.isNotEmpty())
        {
            state.SkipWithError (error.toRawUTF8());
            break;
        }
    }
    folder.deleteRecursively();
    if (error.isEmpty())
        realtimeCounter (state, seconds);
}
} // namespace

BENCHMARK (fileRoundTrip)->Unit (benchmark::kMillisecond);
BENCHMARK (prepare)->Unit (benchmark::kMillisecond);
BENCHMARK (processBlocks)->Arg (1)->Arg (5)->Arg (10)->Unit (benchmark::kMillisecond);
BENCHMARK (renderCommand)->Arg (1)->Arg (5)->Arg (10)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
