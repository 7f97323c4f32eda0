/*
 * Tests how the editor loads and saves its settings file, which holds knob mode, knob sensitivity
 * and GUI size. SetUp clears the settings and makes a processor. Each test writes a file if it
 * needs one, then builds an editor, which reads the file. preferencesOf reads the result back from
 * the knobs and the desktop's global scale factor. A menu command saves at once, so the file can
 * be checked right after perform().
 */
#include "GuiTestSupport.h"

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

using namespace nimbrel::test;

namespace
{
// Snapshot of what the settings affect: knob slider style, knob drag sensitivity in pixels, and
// desktop scale.
struct Preferences
{
    juce::Slider::SliderStyle style;
    int dragPixels;
    float scale;
};

// Fails the test if any knob differs from the first in style or sensitivity, then reports the
// first knob's values. editor.knobs must not be empty.
Preferences preferencesOf (QVT::NimbrelEditor& editor)
{
    for (auto* knob : editor.knobs)
    {
        EXPECT_EQ (knob->getSliderStyle(), editor.knobs[0]->getSliderStyle());
        EXPECT_EQ (knob->getMouseDragSensitivity(), editor.knobs[0]->getMouseDragSensitivity());
    }
    return {editor.knobs[0]->getSliderStyle(), editor.knobs[0]->getMouseDragSensitivity(),
            juce::Desktop::getInstance().getGlobalScaleFactor()};
}

std::string fileText (const juce::File& file)
{
    return file.loadFileAsString().toStdString();
}

// The two styles that the "linear" and "circular" knob modes select.
const auto linear = juce::Slider::RotaryHorizontalVerticalDrag;
const auto circular = juce::Slider::Rotary;

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearSettings();
        processor = makeProcessor();
    }

    void TearDown() override
    {
        // The global scale is process-wide, so a test that loaded "xl" or "xxl" would otherwise
        // leave later tests scaled.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        clearSettings();
    }

    void writeSettings (const juce::String& text)
    {
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText (text));
    }

    std::unique_ptr<QVT::NimbrelProcessor> processor;
};
} // namespace

TEST_F (SettingsTest, filesThatSayNothingUsefulGiveTheDefaults)
{
    // Cases include no file, a JSON array, an empty object and non-JSON text. Values in upper
    // case, numbers instead of strings, and JSON that ends early are also covered. Each is
    // expected to fall back to the defaults.
    const char* const contents[] = {
        nullptr, // no file at all
        "[]",
        "{}",
        "this is not JSON",
        "{ \"knob_mode\": \"Circular\", \"knob_sensitivity\": \"LOW\", \"gui_size\": \"XL\" }",
        "{ \"knob_mode\": 2, \"knob_sensitivity\": 5, \"gui_size\": 10 }",
        "{ \"knob_mode\": \"circular\"", // cut short
    };
    for (auto* content : contents)
    {
        SCOPED_TRACE (content == nullptr ? "no file" : content);
        clearSettings();
        if (content != nullptr)
            writeSettings (content);
        // Setting a scale that no size uses before building the editor shows that the editor sets
        // 1.0 itself rather than inheriting it.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.7f);

        auto editor = makeEditor (*processor);
        const auto prefs = preferencesOf (*editor);
        EXPECT_EQ (prefs.style, linear);
        // 215 pixels is the drag sensitivity for "normal".
        EXPECT_EQ (prefs.dragPixels, 215);
        EXPECT_FLOAT_EQ (prefs.scale, 1.0f);
        EXPECT_EQ (editor->commands.getKnobMode(), QVT::MenuCommands::knobLinear);
        EXPECT_EQ (editor->commands.getKnobSensitivity(), QVT::MenuCommands::sensitivityNormal);
        EXPECT_EQ (editor->commands.getUiSize(), QVT::MenuCommands::sizeM);
        // Loading never writes: an absent file stays absent, a present one unchanged.
        if (content == nullptr)
            EXPECT_FALSE (settingsFile().getParentDirectory().exists());
        else
            EXPECT_EQ (fileText (settingsFile()), content);
    }
}

TEST_F (SettingsTest, eachStoredValueSelectsItsPreference)
{
    struct Case
    {
        const char* json;
        Preferences expected;
    };
    // The mapping is: sensitivity low gives 370 and medium gives 290. Sizes xs, s, l, xl and xxl
    // give scales 0.8, 0.9, 1.1, 1.5 and 2.0. Members left out keep their defaults, linear and
    // 215.
    const Case cases[] = {
        {R"({"knob_mode":"circular","knob_sensitivity":"low","gui_size":"xs"})", {circular, 370, 0.8f}},
        {R"({"knob_mode":"linear","knob_sensitivity":"medium","gui_size":"s"})", {linear, 290, 0.9f}},
        {R"({"gui_size":"l"})", {linear, 215, 1.1f}},
        {R"({"gui_size":"xl"})", {linear, 215, 1.5f}},
        {R"({"gui_size":"xxl","knob_mode":"circular"})", {circular, 215, 2.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        writeSettings (c.json);
        // A fresh editor per case, since the file is read only when the editor is built.
        auto editor = makeEditor (*processor);
        const auto prefs = preferencesOf (*editor);
        EXPECT_EQ (prefs.style, c.expected.style);
        EXPECT_EQ (prefs.dragPixels, c.expected.dragPixels);
        EXPECT_FLOAT_EQ (prefs.scale, c.expected.scale);
    }
}

TEST_F (SettingsTest, saveWritesTheThreeMembersInOrderAndDropsOthers)
{
    // "extra" is an unknown member; the save below is expected to drop it.
    writeSettings (R"({"extra":"kept?","gui_size":"xl"})");
    auto editor = makeEditor (*processor);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.5f);

    // The save writes linear (the default), the new medium, and the xl read at load.
    editor->commands.perform (QVT::MenuCommands::sensitivityMedium);
    // Members come in a fixed order with two-space indents and CRLF between lines, and there is no
    // line end after the closing brace.
    EXPECT_EQ (
        fileText (settingsFile()),
        "{\r\n  \"knob_mode\": \"linear\",\r\n  \"knob_sensitivity\": \"medium\",\r\n  \"gui_size\": \"xl\"\r\n}");
    // Nothing is left beside it, hidden temporary files included.
    EXPECT_EQ (settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (SettingsTest, aFileWhereTheFolderBelongsIsReplacedByTheFolder)
{
    const auto folder = settingsFile().getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    // A plain file now sits at the path where the settings folder belongs.
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    auto editor = makeEditor (*processor);
    editor->commands.perform (QVT::MenuCommands::knobCircular);
    // The save replaces that file with a directory before writing into it.
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (
        fileText (settingsFile()),
        "{\r\n  \"knob_mode\": \"circular\",\r\n  \"knob_sensitivity\": \"normal\",\r\n  \"gui_size\": \"m\"\r\n}");
}

TEST_F (SettingsTest, aFailedSaveKeepsTheOldFile)
{
    const juce::String old = R"({"knob_mode":"circular","knob_sensitivity":"low","gui_size":"s"})";
    writeSettings (old);
    auto editor = makeEditor (*processor);

    {
        // The new content is longer than the limit, so its write stops part-way.
        FileSizeLimit limit (16);
        editor->commands.perform (QVT::MenuCommands::sizeXXL);
    }
    EXPECT_EQ (settingsFile().loadFileAsString(), old);
    EXPECT_EQ (settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    // The editor keeps working with what the user picked.
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 2.0f);

    // Choosing the same size again still saves, now that the limit is gone.
    editor->commands.perform (QVT::MenuCommands::sizeXXL);
    EXPECT_TRUE (fileText (settingsFile()).find ("\"gui_size\": \"xxl\"") != std::string::npos);
}

TEST_F (SettingsTest, settingsPathCanBePointedElsewhere)
{
    auto editor = makeEditor (*processor);
    EXPECT_EQ (editor->commands.getSettingsPath(), settingsFile().getFullPathName());
    EXPECT_EQ (QVT::MenuCommands::getDefaultSettingsPath(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName() +
                   "/Quorvath/settings.json");

    const auto elsewhere = testHome().getChildFile ("elsewhere/prefs.json");
    // Later saves go to the new path, and the fixture's settings file is never created.
    editor->commands.setSettingsPath (elsewhere.getFullPathName());
    editor->commands.perform (QVT::MenuCommands::sizeL);
    EXPECT_TRUE (elsewhere.existsAsFile());
    EXPECT_FALSE (settingsFile().exists());
    // This folder lies outside what clearSettings() removes, so the test deletes it itself.
    elsewhere.getParentDirectory().deleteRecursively();
}
