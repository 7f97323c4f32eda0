#pragma once

#include "CommandLine.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace QVT::Cli
{
/** A whole audio file in memory. */
struct AudioFileContents
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Reads a WAV, AIFF or FLAC file with one or two channels into memory.
    Returns an empty string on success, otherwise a one-line reason naming the file. */
[[nodiscard]] juce::String readAudioFile (const juce::File& file, AudioFileContents& contents);

/** Checks, before any work is done, that a file of this name and format can be written: a known
    extension (.wav, .aif, .aiff, .flac), a sample format the file type can hold, and an existing
    folder. Returns an empty string or a one-line reason. */
[[nodiscard]] juce::String checkOutputFile (const juce::File& file, SampleFormat format);

/** Writes the channels to a file of the type its extension names. The data goes to a temporary
    file beside the target, which is moved into place only when complete, so a failed write never
    leaves a partial file. Returns an empty string or a one-line reason. */
[[nodiscard]] juce::String writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& samples,
                                           double sampleRate, SampleFormat format);

} // namespace QVT::Cli
