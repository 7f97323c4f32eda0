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

/** One format and the built plug-in's description per format for the process's life, as a DAW
    keeps its formats and its scan: JUCE 7.0.5's LV2 host leaks part of every bundle search (some
    20 KB), which a run that loads the plug-in thousands of times would otherwise count as growth. */
struct Found
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    juce::String identifier;
};

Found& find (PluginFormat format)
{
    static Found found[2];
    auto& f = found[format == PluginFormat::vst3 ? 0 : 1];
    if (f.format != nullptr)
        return f;

    f.format = makeFormat (format);
    if (format == PluginFormat::vst3)
    {
        f.identifier = NIMBREL_VST3_BUNDLE;
    }
    else
    {
        f.format->searchPathsForPlugins (
            juce::FileSearchPath (juce::File (NIMBREL_LV2_BUNDLE).getParentDirectory().getFullPathName()), true, false);
        f.identifier = NIMBREL_LV2_URI;
    }
    f.format->findAllTypesForFile (f.descriptions, f.identifier);
    return f;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (PluginFormat format, double sampleRate, int blockSize,
                                                            juce::String& error)
{
    auto& found = find (format);
    if (found.descriptions.isEmpty())
    {
        error = "no plug-in found in " + found.identifier;
        return nullptr;
    }
    return found.format->createInstanceFromDescription (*found.descriptions[0], sampleRate, blockSize, error);
}

} // namespace nimbrel::test
