#pragma once

#include "DesktopServices.h"
#include "EditorSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace QVT
{
class BaseEditor;

/** The editor's settings menu: the popup with ticks at the current preferences and the commands
    its items run. The preferences themselves are an EditorSettings, which this applies to the
    editor's knobs and to the desktop's scale.

    Each editor owns one as its member `menu`. The setters record a preference and apply it;
    saveSettings writes all three to the file. show() builds the menu afresh from the current
    preferences and acts on the chosen item later. Message thread only.
*/
class Menu : public MenuChoices
{
public:
    /** Keeps a reference to the editor, which must not be used before the editor is built. */
    explicit Menu (BaseEditor& owner);
    virtual ~Menu();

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

    /** Opens the settings menu at the mouse; the result is handled asynchronously. */
    void show();
    /** The menu as show() opens it, with ticks at the current preferences. */
    juce::PopupMenu createPopupMenu() const;
    /** Acts on a chosen item ID; 0 and unknown IDs do nothing. */
    void handleMenuResult (int itemId);

    /** Asks for a file in the user's documents folder and writes the preset listing there. */
    void savePreset();
    /** Asks for a preset listing and applies it as one program change; a file that cannot be
        applied changes nothing and a message says why. */
    void loadPreset();
    /** Applies the listing in `file`, or shows why not. */
    void loadPresetFrom (const juce::File& file);

    /** Where the local manual may be, in the order they are tried: the maker's manuals folder in
        the applications folder, then the package's documentation folder. */
    static juce::Array<juce::File> getLocalManualFiles();
    /** The online manual, opened when there is no local one. */
    static juce::URL getOnlineManualUrl();
    /** The default settings file: "Quorvath/settings.json" in the user's application data. */
    static juce::String getDefaultSettingsPath() { return EditorSettings::getDefaultPath(); }

    /** Points the menu at another settings file (tests); loadSettings must follow to apply it. */
    void setSettingsPath (const juce::String& path) { settings.setPath (path); }
    const juce::String& getSettingsPath() const noexcept { return settings.getPath(); }
    const juce::DynamicObject& getSettings() const noexcept { return settings.asJson(); }

    MenuChoice getKnobMode() const noexcept { return settings.getKnobMode(); }
    MenuChoice getKnobSensitivity() const noexcept { return settings.getKnobSensitivity(); }
    MenuChoice getUiSize() const noexcept { return settings.getUiSize(); }

    /** Browser, message box, popup and file dialogs; tests replace them. */
    DesktopServices services;
    /** Where "Open Manual..." looks, first found wins; tests point it elsewhere. */
    juce::Array<juce::File> localManualFiles = getLocalManualFiles();

private:
    void openTheManual();

    BaseEditor& editor;
    EditorSettings settings;
    std::unique_ptr<juce::FileChooser> fileChooser; // alive until its dialog has answered

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Menu)
};

} // namespace QVT
