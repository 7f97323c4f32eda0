#include "HostedPlugin.h"
#include "PrivateHome.h"

namespace nimbrel::test
{
const char* formatName (PluginFormat format)
{
    return format == PluginFormat::vst3 ? "VST3" : "LV2";
}

std::unique_ptr<juce::AudioPluginInstance> loadPluginFrom (PluginFormat format, const juce::File& bundle,
                                                           double sampleRate, int blockSize, juce::String& error)
{
    std::unique_ptr<juce::AudioPluginFormat> pluginFormat;
    juce::String identifier;
    if (format == PluginFormat::vst3)
    {
        pluginFormat = std::make_unique<juce::VST3PluginFormat>();
        identifier = bundle.getFullPathName();
    }
    else
    {
        findLv2BundleFirst (bundle.getFullPathName().toStdString());
        pluginFormat = std::make_unique<juce::LV2PluginFormat>();
        pluginFormat->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true,
                                             false);
        identifier = NIMBREL_LV2_URI;
    }

    juce::OwnedArray<juce::PluginDescription> descriptions;
    pluginFormat->findAllTypesForFile (descriptions, identifier);
    if (descriptions.isEmpty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }
    return pluginFormat->createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (PluginFormat format, double sampleRate, int blockSize,
                                                            juce::String& error)
{
    return loadPluginFrom (format, juce::File (format == PluginFormat::vst3 ? NIMBREL_VST3_BUNDLE : NIMBREL_LV2_BUNDLE),
                           sampleRate, blockSize, error);
}

} // namespace nimbrel::test
