#pragma once

#include <juce_core/juce_core.h>

namespace QVT
{
class BaseProcessor;

/** The facts shown by the settings menu's information dialog: what the plug-in is, where it runs
    and how the host prepared it. Message thread.
*/
struct PluginInfo
{
    juce::String format; // the wrapper the processor runs in ("VST3", "LV2", "Standalone" ...)
    juce::String osName;
    juce::String cpuModel;
    juce::String cpuVendor;
    juce::String hostDescription;
    int numInputChannels = 0; // of the most recent preparation; 0 before the first
    int numOutputChannels = 0;
    int blockSize = 0;
    double sampleRate = 0.0; // Hz

    /** Reads the processor's last preparation, its wrapper type, the system and the host. */
    static PluginInfo gather (const BaseProcessor& processor);

    /** The dialog's text; depends on nothing but these fields. */
    juce::String toText() const;
};

} // namespace QVT
