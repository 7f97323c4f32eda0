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

/** Loads the plug-in from another bundle of the given format (a VST3 bundle, an LV2 bundle's
    folder), such as an earlier release's; null (with the reason in `error`) when it cannot. */
std::unique_ptr<juce::AudioPluginInstance> loadPluginFrom (PluginFormat format, const juce::File& bundle,
                                                           double sampleRate, int blockSize, juce::String& error);

} // namespace nimbrel::test
