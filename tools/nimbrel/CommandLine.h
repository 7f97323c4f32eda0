#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace QVT::Cli
{
enum class Command
{
    help,
    render,
    demo,
    ir
};

/** Sample format of the files the program writes. */
enum class SampleFormat
{
    int16,
    int24,
    float32
};

/** Everything one invocation asks for, before any file is touched. */
struct Settings
{
    Command command = Command::help;
    /** For help: the command whose help to show; empty for the overview. */
    juce::String helpTopic;

    juce::String inputPath;  // render: IN
    juce::String outputPath; // render: OUT; ir: OUT.wav
    juce::String directory;  // demo: DIR
    juce::String plotPath;   // ir: --plot
    juce::String statePath;  // render: --state
    juce::String program;    // render, ir: --program, the factory program's name

    /** Parameter ID and its text in the parameter's own units, in command-line order. */
    std::vector<std::pair<juce::String, juce::String>> parameterTexts;

    int blockSize = 512;
    /** Seconds of reverberation rendered after the input; unset means "long enough". */
    std::optional<double> tailSeconds;
    SampleFormat format = SampleFormat::int24;
    /** ir: the sample rate of the response, in Hz. */
    double sampleRate = 48000.0;
};

/** Settings, or the one-line reason why the arguments were refused. */
struct [[nodiscard]] ParseResult
{
    std::optional<Settings> settings;
    juce::String error;
};

/** Turns the arguments (without the program name) into settings. Pure: reads no file and checks
    parameter values only for being present; their ranges are the parameters' own business. */
[[nodiscard]] ParseResult parseCommandLine (const juce::StringArray& arguments);

int bitsPerSample (SampleFormat format) noexcept;
juce::String describe (SampleFormat format);

} // namespace QVT::Cli
