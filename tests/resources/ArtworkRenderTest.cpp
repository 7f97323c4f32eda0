#include <CommonBinaryData.h>
#include <PluginBinaryData.h>

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// A fresh folder path under the temp directory, removed with everything in it at the end. The
// name is unique: CTest runs these tests as parallel processes, which would otherwise pick the
// same "nonexistent" name and delete each other's output.
struct ScratchFolder
{
    juce::File path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("nimbrel_artwork_test_" + juce::Uuid().toString());
    ~ScratchFolder() { path.deleteRecursively(); }
};

// Runs the renderer; returns its exit code, or -1 when it cannot be started.
int runRenderer (const juce::StringArray& args)
{
    juce::StringArray command{NIMBREL_ARTWORK_TOOL};
    command.addArray (args);
    juce::ChildProcess process;
    if (!process.start (command, 0))
        return -1;
    // However long a loaded machine takes: CTest's own limit ends a renderer that hangs.
    process.waitForProcessToFinish (-1);
    return (int)process.getExitCode();
}

TEST (ArtworkRenderer, reproducesTheEmbeddedBytes)
{
    ScratchFolder folder;
    auto out = folder.path;
    ASSERT_EQ (runRenderer ({"--font", NIMBREL_FONT_FILE, "--out", out.getFullPathName()}), 0);

    struct Embedded
    {
        const char* file;
        const char* data;
        int size;
    };
    const Embedded embedded[] = {
        {"About.png", PluginBinaryData::About_png, PluginBinaryData::About_pngSize},
        {"Background.png", PluginBinaryData::Background_png, PluginBinaryData::Background_pngSize},
        {"BackgroundOff.png", PluginBinaryData::BackgroundOff_png, PluginBinaryData::BackgroundOff_pngSize},
        {"KnobBig.png", PluginBinaryData::KnobBig_png, PluginBinaryData::KnobBig_pngSize},
        {"Power.png", PluginBinaryData::Power_png, PluginBinaryData::Power_pngSize},
        {"VUNeedle.png", PluginBinaryData::VUNeedle_png, PluginBinaryData::VUNeedle_pngSize},
        {"banner.png", CommonBinaryData::banner_png, CommonBinaryData::banner_pngSize},
        {"settings.png", CommonBinaryData::settings_png, CommonBinaryData::settings_pngSize},
    };
    for (auto& e : embedded)
    {
        SCOPED_TRACE (e.file);
        juce::MemoryBlock rendered;
        ASSERT_TRUE (out.getChildFile (e.file).loadFileAsData (rendered));
        EXPECT_TRUE (rendered == juce::MemoryBlock (e.data, (size_t)e.size));
    }
}

TEST (ArtworkRenderer, refusesMissingArgumentsAndUnreadableFonts)
{
    ScratchFolder folder;
    auto out = folder.path.getFullPathName();
    EXPECT_EQ (runRenderer ({}), 2);
    EXPECT_EQ (runRenderer ({"--out", out}), 2);
    EXPECT_EQ (runRenderer ({"--font", out + "/missing.otf", "--out", out}), 1);
    EXPECT_FALSE (folder.path.getChildFile ("KnobBig.png").exists());
}

} // namespace
