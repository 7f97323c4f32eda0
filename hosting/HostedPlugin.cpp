#include "HostedPlugin.h"
#include "PrivateHome.h"

namespace nimbrel::test
{
const char* formatName (PluginFormat format)
{
    return format == PluginFormat::vst3 ? "VST3" : "LV2";
}

namespace
{
std::unique_ptr<juce::AudioPluginFormat> makeFormat (PluginFormat format)
{
    if (format == PluginFormat::vst3)
        return std::make_unique<juce::VST3PluginFormat>();

    findLv2BundleFirst (NIMBREL_LV2_BUNDLE);
    return std::make_unique<juce::LV2PluginFormat>();
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (PluginFormat format, double sampleRate, int blockSize,
                                                            juce::String& error)
{
    auto pluginFormat = makeFormat (format);
    juce::String identifier;
    if (format == PluginFormat::vst3)
    {
        identifier = NIMBREL_VST3_BUNDLE;
    }
    else
    {
        pluginFormat->searchPathsForPlugins (
            juce::FileSearchPath (juce::File (NIMBREL_LV2_BUNDLE).getParentDirectory().getFullPathName()), true, false);
        identifier = NIMBREL_LV2_URI;
    }

    juce::OwnedArray<juce::PluginDescription> descriptions;
    pluginFormat->findAllTypesForFile (descriptions, identifier);
    if (descriptions.isEmpty())
    {
        error = "no plug-in found in " + identifier;
        return nullptr;
    }
    return pluginFormat->createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
}

} // namespace nimbrel::test
