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
/** A format, the plug-in's descriptions in a bundle and what they were searched for. */
struct Found
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    juce::String identifier;
};

void search (Found& f, PluginFormat format, const juce::File& bundle)
{
    if (format == PluginFormat::vst3)
    {
        f.format = std::make_unique<juce::VST3PluginFormat>();
        f.identifier = bundle.getFullPathName();
    }
    else
    {
        findLv2BundleFirst (bundle.getFullPathName().toStdString());
        f.format = std::make_unique<juce::LV2PluginFormat>();
        f.format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true,
                                         false);
        f.identifier = NIMBREL_LV2_URI;
    }
    f.format->findAllTypesForFile (f.descriptions, f.identifier);
}

std::unique_ptr<juce::AudioPluginInstance> create (Found& f, const juce::File& bundle, double sampleRate, int blockSize,
                                                   juce::String& error)
{
    if (f.descriptions.isEmpty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }
    return f.format->createInstanceFromDescription (*f.descriptions[0], sampleRate, blockSize, error);
}

/** One format and the built plug-in's description per format for the process's life, as a DAW
    keeps its formats and its scan: JUCE 7.0.5's LV2 host leaks part of every bundle search (some
    20 KB), which a run that loads the plug-in thousands of times would otherwise count as growth. */
Found& builtPlugin (PluginFormat format)
{
    static Found found[2];
    auto& f = found[format == PluginFormat::vst3 ? 0 : 1];
    if (f.format == nullptr)
        search (f, format, juce::File (format == PluginFormat::vst3 ? NIMBREL_VST3_BUNDLE : NIMBREL_LV2_BUNDLE));
    return f;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadPluginFrom (PluginFormat format, const juce::File& bundle,
                                                           double sampleRate, int blockSize, juce::String& error)
{
    Found found;
    search (found, format, bundle);
    return create (found, bundle, sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (PluginFormat format, double sampleRate, int blockSize,
                                                            juce::String& error)
{
    return create (builtPlugin (format),
                   juce::File (format == PluginFormat::vst3 ? NIMBREL_VST3_BUNDLE : NIMBREL_LV2_BUNDLE), sampleRate,
                   blockSize, error);
}

} // namespace nimbrel::test
