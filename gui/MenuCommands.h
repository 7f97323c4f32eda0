#pragma once

#include "DesktopServices.h"
#include "EditorSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace QVT
{
class BaseEditor;

/** What the settings menu's items do: apply and store a preference, check for updates, open the
    manual, show the about panel or the plug-in's information, save a preset listing. Each item ID
    of MenuChoices is one command (perform); the popup that offers them is Menu, which holds no
    behaviour.

    The preferences themselves are an EditorSettings, which this applies to the editor's knobs and
    to the desktop's scale. The setters record a preference and apply it; saveSettings writes all
    three to the file. Each editor owns one as its member `commands`. Message thread only.
*/
class MenuCommands : public MenuChoices
{
public:
    /** Keeps a reference to the editor, which must not be used before the editor is built. */
    explicit MenuCommands (BaseEditor& owner);
    virtual ~MenuCommands();

    /** Runs the command of an item ID, as choosing that item does; 0 and unknown IDs do nothing. */
    void perform (int itemId);

    /** Applies a knob drag mode to every knob and records it; does not write the file. */
    void setKnobMode (MenuChoice choice);
    /** Applies a drag distance (215, 290 or 370 pixels) to every knob and records it. */
    void setKnobSensitivity (MenuChoice choice);
    /** Applies a process-wide GUI scale factor and records it. */
    void setUiSize (MenuChoice choice);

    /** Reads the settings file and applies all three preferences; defaults when it is missing
        or unreadable. Creates no file. */
    void loadSettings();
    /** Writes the three recorded preferences to the settings file. A failed write leaves the
        previous file as it was. */
    void saveSettings();

    /** Asks for a file in the user's documents folder and writes the preset listing there. */
    void savePreset();

    /** Where the local manual may be, in the order they are tried: the maker's manuals folder in
        the applications folder, then the package's documentation folder. */
    static juce::Array<juce::File> getLocalManualFiles();
    /** The online manual, opened when there is no local one. */
    static juce::URL getOnlineManualUrl();
    /** The default settings file: "Quorvath/settings.json" in the user's application data. */
    static juce::String getDefaultSettingsPath() { return EditorSettings::getDefaultPath(); }

    /** Points the commands at another settings file (tests); loadSettings must follow to apply it. */
    void setSettingsPath (const juce::String& path) { settings.setPath (path); }
    const juce::String& getSettingsPath() const noexcept { return settings.getPath(); }
    /** The recorded preferences, as the menu shows them with ticks and the file stores them. */
    const EditorSettings& getSettings() const noexcept { return settings; }

    MenuChoice getKnobMode() const noexcept { return settings.getKnobMode(); }
    MenuChoice getKnobSensitivity() const noexcept { return settings.getKnobSensitivity(); }
    MenuChoice getUiSize() const noexcept { return settings.getUiSize(); }

    /** Browser, message box, popup and save dialog; tests replace them. */
    DesktopServices services;
    /** Where "Open Manual..." looks, first found wins; tests point it elsewhere. */
    juce::Array<juce::File> localManualFiles = getLocalManualFiles();

private:
    void openTheManual();

    BaseEditor& editor;
    EditorSettings settings;
    std::unique_ptr<juce::FileChooser> fileChooser; // alive until its dialog has answered

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuCommands)
};

} // namespace QVT
