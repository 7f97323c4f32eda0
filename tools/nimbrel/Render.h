#pragma once

#include "CommandLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace QVT::Cli
{
/** The result of one pass of audio through the processor. */
struct RenderOutcome
{
    juce::String error;               // empty on success
    juce::AudioBuffer<float> output;  // the processor's output channels: input length + tail
    double tailSeconds = 0.0;         // what was rendered after the input
    double processingSeconds = 0.0;   // wall-clock time of preparing and processing
    juce::StringArray parameterTexts; // the settings used, as the parameters show them
};

/** Called now and then with the fraction of the work done (0..1). */
using Progress = std::function<void (double)>;

/** Runs the input (one or two channels) through a fresh processor as a host would: the state file
    first, then the parameter texts in order, preparation at the input's rate and the settings'
    block size, then the input followed by the tail (the settings' tail, or long enough for the
    chosen damper to die away). Mono input is rendered mono-to-stereo. */
[[nodiscard]] RenderOutcome renderThroughProcessor (const juce::AudioBuffer<float>& input, double sampleRate,
                                                    const Settings& settings, const Progress& progress = {});

/** Peak and RMS over all channels, in dB relative to full scale (-inf for silence). */
double peakDecibels (const juce::AudioBuffer<float>& buffer);
double rmsDecibels (const juce::AudioBuffer<float>& buffer);

} // namespace QVT::Cli
