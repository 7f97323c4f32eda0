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

        // JUCE's LV2 host loads every bundle under ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2 as
        // it starts, and lilv keeps the first plug-in it finds for a URI. The test's own home, whose
        // ~/.lv2 (searched first) holds only the built bundle, makes that first one ours, whatever
        // copy of NIMBREL the machine has installed elsewhere.
        const auto lv2Folder = juce::File (privateHome()).getChildFile (".lv2");
        lv2Folder.createDirectory();
        const juce::File builtBundle (NIMBREL_LV2_BUNDLE);
        builtBundle.createSymbolicLink (lv2Folder.getChildFile (builtBundle.getFileName()), true);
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
        pluginFormat->searchPathsForPlugins (juce::FileSearchPath (juce::File (NIMBREL_LV2_BUNDLE).getParentDirectory().getFullPathName()),
                                             true, false);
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
