// A DAW's plug-in scan over the plug-in folders unpacked from the Debian package: NIMBREL is
// found there, by its maker, and the instance runs from the unpacked binary (the one mapped into
// this process), not from a copy anywhere else. The folders come from the environment:
// NIMBREL_PACKAGE_ROOT is where the package was unpacked.

#include "PrivateHome.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace
{
juce::File packageRoot()
{
    const auto* root = std::getenv ("NIMBREL_PACKAGE_ROOT");
    return root != nullptr ? juce::File (root) : juce::File();
}

// The process's mapped files that name NIMBREL: where the loaded plug-ins came from. Read line by
// line: the file reports a size of 0, which ends JUCE's whole-file reads early.
juce::String mappedNimbrelFiles()
{
    std::ifstream maps ("/proc/self/maps");
    juce::StringArray files;
    for (std::string line; std::getline (maps, line);)
        if (auto path = line.find ('/'); path != std::string::npos && line.find ("NIMBREL") != std::string::npos)
            files.addIfNotAlreadyThere (line.substr (path));
    return files.joinIntoString ("\n");
}

struct ScanCase
{
    const char* folder;                                    // under the package root
    const char* binary;                                    // the plug-in's shared object, under the folder
    juce::String (*identifier) (const juce::File& folder); // what the scan reports for NIMBREL
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> makeFormat;
};

void scanFindsAndLoadsNimbrel (const ScanCase& c)
{
    const auto folder = packageRoot().getChildFile (c.folder);
    ASSERT_TRUE (folder.isDirectory()) << folder.getFullPathName();

    auto format = c.makeFormat();
    const auto found = format->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true, false);
    const auto identifier = c.identifier (folder);
    ASSERT_TRUE (found.contains (identifier)) << "scanned: " << found.joinIntoString (", ");

    // Only NIMBREL's own entry is read, whatever else the system's folders hold.
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format->findAllTypesForFile (descriptions, identifier);
    ASSERT_EQ (descriptions.size(), 1);
    const auto* nimbrel = descriptions[0];
    EXPECT_EQ (nimbrel->name, juce::String ("NIMBREL"));
    EXPECT_EQ (nimbrel->manufacturerName, juce::String ("Quorvath"));

    juce::String error;
    auto instance = format->createInstanceFromDescription (*nimbrel, 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getName(), juce::String ("NIMBREL"));
    const auto mapped = mappedNimbrelFiles();
    EXPECT_TRUE (mapped.contains (folder.getChildFile (c.binary).getFullPathName())) << "mapped:\n" << mapped;
}
} // namespace

TEST (PackagedPlugins, hostScanFindsNimbrelInTheUnpackedSystemFolders)
{
    ASSERT_TRUE (packageRoot().isDirectory()) << "NIMBREL_PACKAGE_ROOT names no folder";

    const ScanCase cases[] = {
        {"usr/lib/vst3", "NIMBREL.vst3/Contents/x86_64-linux/NIMBREL.so",
         [] (const juce::File& folder) { return folder.getChildFile ("NIMBREL.vst3").getFullPathName(); },
         [] { return std::make_unique<juce::VST3PluginFormat>(); }},
        // The LV2 host also reads the system's LV2 folders, so a NIMBREL installed there would
        // answer to the same URI: the unpacked bundle is made the first one found, and the mapped
        // binary tells which copy was loaded.
        {"usr/lib/lv2", "NIMBREL.lv2/libNIMBREL.so", [] (const juce::File&) { return juce::String (NIMBREL_LV2_URI); },
         []
         {
             nimbrel::test::findLv2BundleFirst (
                 packageRoot().getChildFile ("usr/lib/lv2/NIMBREL.lv2").getFullPathName().toStdString());
             return std::make_unique<juce::LV2PluginFormat>();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.folder);
        scanFindsAndLoadsNimbrel (c);
    }
}
