/*
 * Collects the facts the information dialog shows and formats them as text. gather reads the
 * processor's wrapper type and last preparation, the operating system, the CPU and the host.
 * toText turns only those stored fields, plus build constants, into the multi-line report.
 */
#include "PluginInfo.h"

#include "BaseProcessor.h"

#include <NimbrelBuildInfo.h>

#include <cmath>

namespace QVT
{
PluginInfo PluginInfo::gather (const BaseProcessor& processor)
{
    PluginInfo info;
    info.format = juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType);
    info.osName = juce::SystemStats::getOperatingSystemName();
    info.cpuModel = juce::SystemStats::getCpuModel();
    info.cpuVendor = juce::SystemStats::getCpuVendor();
    info.hostDescription = juce::PluginHostType().getHostDescription();
    // Copied once, so the report shows the preparation at the time of gathering, not later ones.
    const auto preparation = processor.getLastPreparation();
    info.numInputChannels = preparation.numInputChannels;
    info.numOutputChannels = preparation.numOutputChannels;
    info.blockSize = preparation.blockSize;
    info.sampleRate = preparation.sampleRate;
    return info;
}

juce::String PluginInfo::toText() const
{
    // Truncated toward zero, never rounded up: 44099.9 Hz reads 44099.
    const auto wholeRate =
        std::isfinite (sampleRate) && std::abs (sampleRate) < 9.0e18 ? (juce::int64)sampleRate : (juce::int64)0;
    juce::String text;
    text << "Plugin: " << BuildInfo::productName << "\nVersion: " << BuildInfo::version << " BUILD "
         << BuildInfo::buildNumber << "\nFormat: " << format << "\n\nOS: " << osName << " (" << cpuModel << " "
         << cpuVendor << ")"
         << "\n\nHost: " << hostDescription << "\n\nChannel Config: " << numInputChannels << "-" << numOutputChannels
         << "\nBlocksize: " << blockSize << " Samples"
         << "\nSamplerate: " << wholeRate << " Hz";
    return text;
}

} // namespace QVT
