/*
 * Tests saving a preset through the editor's menu command. The fixture swaps the save dialog for a
 * callback that hands back `chosen`, and save() runs the command and reads back whatever bytes
 * landed in that file. The tests check four things: the exact listing with CRLF line ends, that a
 * second save replaces the first, that a write cut short by a size limit leaves the earlier file
 * whole with nothing beside it, and that an empty choice writes nothing.
 */
#include "GuiTestSupport.h"

#include "FileSizeLimit.h"
#include "PresetWriter.h"

#include <gtest/gtest.h>

using namespace nimbrel::test;

namespace
{
class PresetTest : public EditorFixture
{
protected:
    void prepareEditor() override
    {
        // The lambda reads `chosen` when the dialog is invoked, not when it is installed, so a
        // test that reassigns `chosen` later still steers the save.
        editor->commands.services.chooseFileToSave =
            [this] (juce::FileChooser&, QVT::DesktopServices::FileResult result) { result (chosen); };
        chosen = testHome().getChildFile ("Documents/preset.h");
        // The folder must exist for the save to create the file, and the old file is removed so
        // each test starts without a preset.
        chosen.getParentDirectory().createDirectory();
        chosen.deleteFile();
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        // Removing the folder after the fixture's own teardown keeps the child-file counts of the
        // next test starting from zero.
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

    juce::File chosen;
};

// Knobs come first, then Power, which shows its raw value followed by the word On or Off.
const std::string defaults =
    "Preset for NIMBREL\r\n\r\nBassCut: 0.1\r\nDamper: 4\r\nDelay: 0\r\nMix: 0.166\r\nPower: 1 On\r\n";
} // namespace

TEST_F (PresetTest, listsKnobsThenTogglesWithCrLfLineEnds)
{
    EXPECT_EQ (save(), defaults);

    setParameter (*processor, QVT::Parameters::power, 0.0f);
    EXPECT_EQ (save(),
               "Preset for NIMBREL\r\n\r\nBassCut: 0.1\r\nDamper: 4\r\nDelay: 0\r\nMix: 0.166\r\nPower: 0 Off\r\n");

    // Damper at normalised 1.0 lands on its top step, 9, while the default is 4; Mix at 1/3 prints
    // with six significant digits as 0.333333.
    setParameter (*processor, QVT::Parameters::mix, 1.0f / 3.0f);
    setParameter (*processor, QVT::Parameters::damper, 1.0f);
    setParameter (*processor, QVT::Parameters::delay, 0.25f);
    EXPECT_EQ (
        save(),
        "Preset for NIMBREL\r\n\r\nBassCut: 0.1\r\nDamper: 9\r\nDelay: 0.25\r\nMix: 0.333333\r\nPower: 0 Off\r\n");
}

TEST_F (PresetTest, savingTwiceLeavesOnlyTheSecondListing)
{
    setParameter (*processor, QVT::Parameters::delay, 0.5f);
    save();
    setParameter (*processor, QVT::Parameters::delay, 0.0f);
    EXPECT_EQ (save(), defaults);
    // Only preset.h remains, so a save leaves no temporary or backup file beside the preset.
    EXPECT_EQ (chosen.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (PresetTest, aFailedWriteLeavesTheOldFileWhole)
{
    ASSERT_EQ (save(), defaults);
    setParameter (*processor, QVT::Parameters::power, 0.0f);
    {
        // The listing is longer than the limit, so its write stops part-way.
        FileSizeLimit limit (40);
        // Under the limit, the menu save leaves the file as it was, and a direct write reports
        // false.
        EXPECT_EQ (save(), defaults);
        EXPECT_FALSE (QVT::PresetWriter::write (*editor, chosen));
    }
    // Once the limit's scope ends, the file still holds the complete earlier listing.
    EXPECT_EQ (chosen.loadFileAsString().toStdString(), defaults);
    EXPECT_EQ (chosen.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (PresetTest, cancellingTheDialogWritesNothing)
{
    // An empty File handed to the result callback stands for a dialog closed without a choice.
    chosen = juce::File();
    editor->commands.perform (QVT::MenuCommands::savePresetFile);
    EXPECT_EQ (testHome().getChildFile ("Documents").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"),
               0);
}
