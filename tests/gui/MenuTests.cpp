/*
 * Tests the popup menu and the commands behind it by replacing the editor's desktop services with
 * recorders: URLs, files, messages, shown menus and file-chooser callbacks are captured instead of
 * opened. A shown menu is flattened into rows for exact comparison, and its stored result callback
 * lets a test pick an item as a user would. Checks cover the menu's contents and ticks, rewriting
 * of the settings file, the targets of action items, the choice among installed manuals, answers
 * arriving after the editor has closed, and the plugin-info text.
 */
#include "GuiTestSupport.h"

#include "Menu.h"
#include "PluginInfo.h"

#include <NimbrelBuildInfo.h>

#include <gtest/gtest.h>

#include <vector>

using namespace nimbrel::test;

namespace
{
/** One row of a built menu, flattened depth first. */
struct Row
{
    int depth;
    int id;
    std::string text;
    bool ticked;
    bool separator;
    bool submenu;
    bool enabled;

    // Compares every field, so a mismatch in any flag fails EXPECT_EQ on whole menus.
    bool operator== (const Row& other) const
    {
        return depth == other.depth && id == other.id && text == other.text && ticked == other.ticked &&
               separator == other.separator && submenu == other.submenu && enabled == other.enabled;
    }
};

// Lets gtest print rows readably when vectors of rows differ.
std::ostream& operator<< (std::ostream& os, const Row& r)
{
    return os << "{" << r.depth << ", " << r.id << ", \"" << r.text << "\"" << (r.ticked ? ", ticked" : "")
              << (r.separator ? ", separator" : "") << (r.submenu ? ", submenu" : "") << (r.enabled ? "" : ", disabled")
              << "}";
}

// Each submenu's rows follow its header row one level deeper, keeping the menu's order.
std::vector<Row> flatten (const juce::PopupMenu& menu, int depth = 0)
{
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({depth, item.itemID, item.text.toStdString(), item.isTicked, item.isSeparator,
                         item.subMenu != nullptr, item.isEnabled});
        if (item.subMenu != nullptr)
            for (auto& row : flatten (*item.subMenu, depth + 1))
                rows.push_back (row);
    }
    return rows;
}

// Returns the IDs of ticked items in menu order, submenu items included.
std::vector<int> tickedIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& row : flatten (menu))
        if (row.ticked)
            ids.push_back (row.id);
    return ids;
}

/** An editor whose desktop services only record what would have opened. */
class MenuTest : public EditorFixture
{
protected:
    void prepareEditor() override
    {
        auto& services = editor->commands.services;
        // Each recorder stores plain text so tests can compare it directly.
        services.openUrl = [this] (const juce::URL& url) { urls.add (url.toString (true)); };
        services.openFile = [this] (const juce::File& file) { files.add (file.getFullPathName()); };
        services.showMessage = [this] (const juce::String& title, const juce::String& text, juce::Component* associated)
        {
            messages.add (title + "|" + text);
            messageOwner = associated;
        };
        services.showMenu = [this] (const juce::PopupMenu& menu, QVT::DesktopServices::MenuResult result)
        {
            shownMenus.push_back (flatten (menu));
            // Keeps the menu's answer callback so a test can later choose an item by ID.
            pendingResult = std::move (result);
        };
        services.chooseFileToSave = [this] (juce::FileChooser&, QVT::DesktopServices::FileResult result)
        { pendingFile = std::move (result); };
    }

    // True when no URL, file or message was recorded and no file chooser was asked for.
    bool nothingOpened() const { return urls.isEmpty() && files.isEmpty() && messages.isEmpty() && !pendingFile; }

    juce::StringArray urls, files, messages;
    juce::Component* messageOwner = nullptr;
    std::vector<std::vector<Row>> shownMenus;
    QVT::DesktopServices::MenuResult pendingResult;
    QVT::DesktopServices::FileResult pendingFile;
};
} // namespace

TEST_F (MenuTest, menuListsEveryItemWithTicksAtTheCurrentPreferences)
{
    editor->showMenu();
    ASSERT_EQ (shownMenus.size(), 1u);
    // Separators and submenu headers carry ID 0; items are numbered 1 to 16 in menu order.
    const std::vector<Row> expected = {
        {0, 0, "Knob Mode", false, false, true, true},
        {1, 1, "Linear", true, false, false, true},
        {1, 2, "Circular", false, false, false, true},
        {0, 0, "Knob Sensitivity", false, false, true, true},
        {1, 3, "Normal", true, false, false, true},
        {1, 4, "Medium", false, false, false, true},
        {1, 5, "Low", false, false, false, true},
        {0, 0, "GUI Size", false, false, true, true},
        {1, 6, "XS (80%)", false, false, false, true},
        {1, 7, "S (90%)", false, false, false, true},
        {1, 8, "M (100%)", true, false, false, true},
        {1, 9, "L (110%)", false, false, false, true},
        {1, 10, "XL (150%)", false, false, false, true},
        {1, 11, "XXL (200%)", false, false, false, true},
        {0, 0, "", false, true, false, true},
        {0, 12, "Check for Updates...", false, false, false, true},
        {0, 13, "Open Manual...", false, false, false, true},
        {0, 14, "About...", false, false, false, true},
        {0, 0, "", false, true, false, true},
        {0, 15, "Plugin/DAW Info...", false, false, false, true},
        {0, 16, "Save Preset...", false, false, false, true},
    };
    EXPECT_EQ (shownMenus[0], expected);
}

TEST_F (MenuTest, ticksFollowEveryCombinationOfPreferences)
{
    auto& commands = editor->commands;
    // Walks all 2 × 3 × 6 = 36 combinations of mode, sensitivity and size.
    for (int mode = 1; mode <= 2; ++mode)
        for (int sensitivity = 3; sensitivity <= 5; ++sensitivity)
            for (int size = 6; size <= 11; ++size)
            {
                SCOPED_TRACE (juce::String (mode) + "/" + juce::String (sensitivity) + "/" + juce::String (size));
                commands.setKnobMode ((QVT::MenuCommands::MenuChoice)mode);
                commands.setKnobSensitivity ((QVT::MenuCommands::MenuChoice)sensitivity);
                commands.setUiSize ((QVT::MenuCommands::MenuChoice)size);
                // The menu is built from the current settings, so its ticks must be exactly the
                // three choices just set.
                EXPECT_EQ (tickedIds (QVT::Menu::create (commands.getSettings())),
                           (std::vector<int>{mode, sensitivity, size}));
            }
    // The setters alone never write the file.
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (MenuTest, preferenceItemsApplyAndRewriteTheFile)
{
    struct Case
    {
        int id;
        const char* mode;
        const char* sensitivity;
        const char* size;
        float scale;
    };
    // The cases run in order and each changes one preference, so the others carry over from the
    // case before.
    const Case cases[] = {
        {2, "circular", "normal", "m", 1.0f}, {5, "circular", "low", "m", 1.0f},  {6, "circular", "low", "xs", 0.8f},
        {7, "circular", "low", "s", 0.9f},    {9, "circular", "low", "l", 1.1f},  {10, "circular", "low", "xl", 1.5f},
        {11, "circular", "low", "xxl", 2.0f}, {8, "circular", "low", "m", 1.0f},  {4, "circular", "medium", "m", 1.0f},
        {1, "linear", "medium", "m", 1.0f},   {3, "linear", "normal", "m", 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        editor->showMenu();
        ASSERT_TRUE (pendingResult);
        // Answers the menu as if the user had picked this item.
        pendingResult (c.id);
        // The file is rewritten in full each time, in a fixed key order with CRLF line endings.
        EXPECT_EQ (settingsFile().loadFileAsString(), juce::String ("{\r\n  \"knob_mode\": \"") + c.mode +
                                                          "\",\r\n  \"knob_sensitivity\": \"" + c.sensitivity +
                                                          "\",\r\n  \"gui_size\": \"" + c.size + "\"\r\n}");
        // Size choices also set the desktop's global scale: XS is 0.8 and XXL is 2.0.
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), c.scale);
    }
    // The last cases leave the mode on linear, which uses the horizontal-and-vertical drag style.
    EXPECT_EQ (editor->knobs[0]->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_TRUE (nothingOpened());

    // Picking the item that is already ticked still rewrites the file.
    settingsFile().deleteFile();
    // Normal is already the current choice here, yet performing it writes the file again.
    editor->commands.perform (QVT::MenuCommands::sensitivityNormal);
    EXPECT_TRUE (settingsFile().existsAsFile());
}

TEST_F (MenuTest, dismissedOrUnknownResultsDoNothing)
{
    // 0 means the menu was dismissed; −1, 17 and 100 match no item.
    for (int id : {0, -1, 17, 100})
    {
        SCOPED_TRACE (id);
        editor->showMenu();
        pendingResult (id);
    }
    EXPECT_FALSE (settingsFile().exists());
    EXPECT_TRUE (nothingOpened());
    // The about panel must also stay at the back.
    EXPECT_EQ (editor->getIndexOfChildComponent (&editor->about), 0);
}

TEST_F (MenuTest, actionItemsReachTheirTargets)
{
    auto& commands = editor->commands;

    commands.perform (QVT::MenuCommands::checkForUpdates);
    EXPECT_EQ (urls, juce::StringArray (QVT::BuildInfo::accountUrl));

    commands.perform (QVT::MenuCommands::showAbout);
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), &editor->about);

    commands.perform (QVT::MenuCommands::showInfo);
    ASSERT_EQ (messages.size(), 1);
    // The info box is titled with the product name and is shown over the editor.
    EXPECT_TRUE (messages[0].startsWith ("NIMBREL|Plugin: NIMBREL\nVersion: 3.0.0 BUILD 336\nFormat: "));
    EXPECT_EQ (messageOwner, editor.get());

    commands.perform (QVT::MenuCommands::savePresetFile);
    EXPECT_TRUE (pendingFile);
    // Asking where to save the preset must not touch the settings file.
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (MenuTest, openManualOpensTheFirstInstalledManualElseTheOnlineOne)
{
    // Without an override, the manual is looked for in the applications folder first, then in the
    // package's doc folder.
    EXPECT_EQ (QVT::MenuCommands::getLocalManualFiles(),
               juce::Array<juce::File> (juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                                            .getChildFile ("Quorvath/Manuals/NIMBREL.pdf"),
                                        juce::File ("/usr/share/doc/nimbrel/NIMBREL.pdf")));

    // The same two places, in a folder of the test's own.
    const auto root = testHome().getChildFile ("manuals");
    const auto makersFolder = root.getChildFile ("Quorvath/Manuals/NIMBREL.pdf");
    const auto docFolder = root.getChildFile ("doc/nimbrel/NIMBREL.pdf");
    auto& commands = editor->commands;
    // Points the lookup at copies of the same two places inside the test's home.
    commands.localManualFiles = {makersFolder, docFolder};

    struct Case
    {
        const char* name;
        bool inMakersFolder, inDocFolder;
        juce::String opensFile, opensUrl;
    };
    const Case cases[] = {
        {"none installed", false, false, {}, juce::String (QVT::BuildInfo::manualsUrl) + "Quorvath_NIMBREL_Manual.pdf"},
        {"package's doc folder", false, true, docFolder.getFullPathName(), {}},
        {"maker's folder", true, false, makersFolder.getFullPathName(), {}},
        {"both: the maker's folder first", true, true, makersFolder.getFullPathName(), {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts with neither manual present.
        root.deleteRecursively();
        for (auto [installed, file] :
             {std::pair (c.inMakersFolder, makersFolder), std::pair (c.inDocFolder, docFolder)})
        {
            if (installed)
            {
                // Any text will do; the command only checks that the file exists.
                ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.replaceWithText ("%PDF-1.7\n"));
            }
        }
        urls.clear();
        files.clear();

        // The first listed file that exists is opened; with none, the online manual's URL is
        // opened instead.
        commands.perform (QVT::MenuCommands::openManual);
        EXPECT_EQ (files, c.opensFile.isEmpty() ? juce::StringArray() : juce::StringArray (c.opensFile));
        EXPECT_EQ (urls, c.opensUrl.isEmpty() ? juce::StringArray() : juce::StringArray (c.opensUrl));
    }
    root.deleteRecursively();
}

TEST_F (MenuTest, answersArrivingAfterTheEditorClosedDoNothing)
{
    editor->showMenu();
    editor->commands.perform (QVT::MenuCommands::savePresetFile);
    ASSERT_TRUE (pendingResult && pendingFile);

    // The callbacks were captured before the editor was destroyed, so they now outlive it.
    editor.reset();
    const auto preset = testHome().getChildFile ("late.h");
    // Tries every menu answer, including the preference and action items, to show that none of
    // them acts once the editor is gone.
    for (int id = 0; id <= 16; ++id)
        pendingResult (id);
    pendingFile (preset);

    EXPECT_FALSE (settingsFile().exists());
    EXPECT_FALSE (preset.exists());
    EXPECT_TRUE (urls.isEmpty() && messages.isEmpty());
}

TEST (PluginInfo, textOfAnUnpreparedInstanceShowsZeros)
{
    QVT::PluginInfo info;
    info.format = "VST3";
    info.osName = "Linux";
    info.cpuModel = "Model X";
    info.cpuVendor = "Vendor Y";
    info.hostDescription = "Unknown";
    EXPECT_EQ (info.toText(), "Plugin: NIMBREL\n"
                              "Version: 3.0.0 BUILD 336\n"
                              "Format: VST3\n"
                              "\n"
                              "OS: Linux (Model X Vendor Y)\n"
                              "\n"
                              "Host: Unknown\n"
                              "\n"
                              "Channel Config: 0-0\n"
                              "Blocksize: 0 Samples\n"
                              "Samplerate: 0 Hz");

    // An unprepared processor reports zero channels, block size and rate, and an "Undefined"
    // format.
    auto processor = makeProcessor();
    const auto gathered = QVT::PluginInfo::gather (*processor);
    EXPECT_EQ (gathered.numInputChannels, 0);
    EXPECT_EQ (gathered.numOutputChannels, 0);
    EXPECT_EQ (gathered.blockSize, 0);
    EXPECT_EQ (gathered.sampleRate, 0.0);
    EXPECT_EQ (gathered.format, "Undefined");
    EXPECT_EQ (gathered.osName, juce::SystemStats::getOperatingSystemName());
    EXPECT_EQ (gathered.hostDescription, juce::PluginHostType().getHostDescription());
}

TEST (PluginInfo, textOfAPreparedInstanceShowsItsLastPreparation)
{
    auto processor = makeProcessor (std::make_unique<FakeDsp>());
    // Gives the processor a 2-in, 2-out layout before preparing it, so the text shows "2-2".
    processor->setPlayConfigDetails (2, 2, 48000.0, 512);
    processor->prepareToPlay (48000.0, 512);

    const auto text = QVT::PluginInfo::gather (*processor).toText();
    EXPECT_TRUE (text.endsWith ("\n\nChannel Config: 2-2\nBlocksize: 512 Samples\nSamplerate: 48000 Hz")) << text;

    // Fractional rates are truncated, never rounded up.
    for (auto [rate, shown] :
         {std::pair<double, const char*>{44100.99, "44100"}, {88199.5, "88199"}, {48000.0, "48000"}})
    {
        QVT::PluginInfo info;
        // The rate is truncated when shown: 44100.99 shows as 44100 and 88199.5 as 88199.
        info.sampleRate = rate;
        EXPECT_TRUE (info.toText().endsWith (juce::String ("\nSamplerate: ") + shown + " Hz")) << rate;
    }
}
