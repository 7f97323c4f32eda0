#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace nimbrel::test
{
enum class PluginFormat
{
    vst3,
    lv2
};

const char* formatName (PluginFormat format);

/** Loads the built plug-in binary of the given format through JUCE's hosting classes, the way a
    DAW does; null (with the reason in `error`) when it cannot be loaded. */
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (PluginFormat format, double sampleRate, int blockSize,
                                                            juce::String& error);

} // namespace nimbrel::test
