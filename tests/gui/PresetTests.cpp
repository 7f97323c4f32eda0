#include "GuiTestSupport.h"

#include "FileSizeLimit.h"
#include "ParameterTable.h"
#include "PresetWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace nimbrel::test;

namespace
{
class PresetTest : public EditorFixture
{
protected:
    void prepareEditor() override
    {
        auto& services = editor->commands.services;
        services.chooseFileToSave = [this] (juce::FileChooser&, QVT::DesktopServices::FileResult result)
        { result (chosen); };
        services.chooseFileToOpen = [this] (juce::FileChooser&, QVT::DesktopServices::FileResult result)
        { result (chosen); };
        services.showMessage = [this] (const juce::String& title, const juce::String& text, juce::Component*)
        { messages.add (title + "|" + text); };
        chosen = testHome().getChildFile ("Documents/preset.h");
        chosen.getParentDirectory().createDirectory();
        chosen.deleteFile();
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        chosen.getParentDirectory().deleteRecursively();
    }

    /** Saves through the menu item, as the user does. */
    std::string save()
    {
        editor->commands.perform (QVT::MenuCommands::savePresetFile);
        juce::MemoryBlock bytes;
        chosen.loadFileAsData (bytes);
        return bytes.toString().toStdString();
    }

    /** Loads through the menu item, as the user does. */
    void load() { editor->commands.perform (QVT::MenuCommands::loadPresetFile); }

    std::vector<float> values() const
    {
        std::vector<float> result;
        for (int i = 0; i < QVT::Parameters::count; ++i)
            result.push_back (processor->getParameterTree().getParameter (processor->getParameterId (i))->getValue());
        return result;
    }

    juce::File chosen;
    juce::StringArray messages;
};

const std::string defaults =
    "Preset for NIMBREL\r\n\r\nBassCut: 0.1\r\nDamper: 4\r\nDelay: 0\r\nMix: 0.166\r\nPower: 1 On\r\n";
} // namespace

TEST_F (PresetTest, listsKnobsThenTogglesWithCrLfLineEnds)
{
    EXPECT_EQ (save(), defaults);

    setParameter (*processor, QVT::Parameters::power, 0.0f);
    EXPECT_EQ (save(),
               "Preset for NIMBREL\r\n\r\nBassCut: 0.1\r\nDamper: 4\r\nDelay: 0\r\nMix: 0.166\r\nPower: 0 Off\r\n");

    setParameter (*processor, QVT::Parameters::mix, 1.0f / 3.0f);
    setParameter (*processor, QVT::Parameters::damper, 1.0f);
    setParameter (*processor, QVT::Parameters::delay, 0.25f);
    EXPECT_EQ (
        save(),
        "Preset for NIMBREL\r\n\r\nBassCut: 0.1\r\nDamper: 9\r\nDelay: 0.25\r\nMix: 0.33333334\r\nPower: 0 Off\r\n");
}

TEST_F (PresetTest, savingTwiceLeavesOnlyTheSecondListing)
{
    setParameter (*processor, QVT::Parameters::delay, 0.5f);
    save();
    setParameter (*processor, QVT::Parameters::delay, 0.0f);
    EXPECT_EQ (save(), defaults);
    EXPECT_EQ (chosen.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (PresetTest, aFailedWriteLeavesTheOldFileWhole)
{
    ASSERT_EQ (save(), defaults);
    setParameter (*processor, QVT::Parameters::power, 0.0f);
    {
        // The listing is longer than the limit, so its write stops part-way.
        FileSizeLimit limit (40);
        EXPECT_EQ (save(), defaults);
        EXPECT_FALSE (QVT::PresetWriter::write (*editor, chosen));
    }
    EXPECT_EQ (chosen.loadFileAsString().toStdString(), defaults);
    EXPECT_EQ (chosen.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (PresetTest, cancellingTheDialogWritesNothing)
{
    chosen = juce::File();
    editor->commands.perform (QVT::MenuCommands::savePresetFile);
    EXPECT_EQ (testHome().getChildFile ("Documents").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"),
               0);
}

// What "Save Preset..." writes, "Load Preset..." restores exactly, every control: values that
// take all of a float's digits, the damper's last step and the power switch off.
TEST_F (PresetTest, loadingRestoresEveryValueSavedExactly)
{
    const std::pair<int, float> settings[] = {
        {QVT::Parameters::power, 0.0f},      {QVT::Parameters::bassCut, 0.123456789f},
        {QVT::Parameters::damper, 1.0f},     {QVT::Parameters::delay, std::nextafter (0.5f, 1.0f)},
        {QVT::Parameters::mix, 1.0f / 3.0f},
    };
    for (const auto& [index, value] : settings)
        setParameter (*processor, index, value);
    const auto saved = values();
    save();

    for (const auto& parameter : QVT::Parameters::table)
        setParameter (*processor, parameter.index, parameter.defaultNormalised());
    ASSERT_NE (values(), saved);
    load();
    EXPECT_EQ (values(), saved);
    EXPECT_TRUE (messages.isEmpty());
}

// A file that cannot be applied changes no control and says why; cancelling changes nothing.
TEST_F (PresetTest, aFileThatCannotBeLoadedChangesNothingAndSaysWhy)
{
    setParameter (*processor, QVT::Parameters::mix, 0.5f);
    const auto before = values();
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"damaged", "Preset for NIMBREL\r\n\r\nBassCut: 0.1\r\nDamper: x\r\n",
         "NIMBREL|The preset \"preset.h\" was not loaded: Damper: \"x\" is not one of its steps, 0 to 9."},
        {"truncated", defaults.substr (0, 50),
         "NIMBREL|The preset \"preset.h\" was not loaded: it is cut short: its last line is incomplete."},
        {"foreign", "Preset for OTHER\r\n\r\nMix: 1\r\n",
         "NIMBREL|The preset \"preset.h\" was not loaded: it is a preset for \"OTHER\", not for NIMBREL."},
        {"oversized", defaults + std::string (5000, ' '),
         "NIMBREL|The preset \"preset.h\" was not loaded: it is larger than any preset file (5082 bytes)."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        messages.clear();
        ASSERT_TRUE (chosen.replaceWithData (c.bytes.data(), c.bytes.size()));
        load();
        EXPECT_EQ (values(), before);
        EXPECT_EQ (messages, juce::StringArray (c.message));
    }

    chosen = juce::File();
    messages.clear();
    load();
    EXPECT_EQ (values(), before);
    EXPECT_TRUE (messages.isEmpty());
}
