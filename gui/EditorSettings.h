#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace QVT
{
/** The settings menu's item IDs; 1 to 11 also name the stored preferences. */
struct MenuChoices
{
    enum MenuChoice
    {
        knobLinear = 1,
        knobCircular = 2,
        sensitivityNormal = 3,
        sensitivityMedium = 4,
        sensitivityLow = 5,
        sizeXS = 6,
        sizeS = 7,
        sizeM = 8,
        sizeL = 9,
        sizeXL = 10,
        sizeXXL = 11,
        checkForUpdates = 12,
        openManual = 13,
        showAbout = 14,
        showInfo = 15,
        savePresetFile = 16
    };
};

/** The user's editor preferences (knob drag mode, knob drag sensitivity, GUI size) and the small
    JSON file that keeps them for every instance of this user. It holds and stores the choices;
    the menu's commands (MenuCommands) apply them to the knobs and the desktop. No component and no display.
    One thread at a time (the editor's: the message thread).
*/
class EditorSettings : public MenuChoices
{
public:
    /** One GUI size: its choice, its text in the file and in the menu, and its scale factor. */
    struct Size
    {
        MenuChoice choice;
        const char* text;
        const char* itemText;
        double scale;
    };
    static const std::array<Size, 6>& getSizes();
    /** The size of a choice; M for a choice that is not a size. */
    static const Size& sizeOf (MenuChoice choice);
    /** Pixels of drag that cover a knob's whole range (longer is finer); 0 for a choice that is
        not a sensitivity. */
    static int dragDistanceOf (MenuChoice choice);

    /** The default file: "Quorvath/settings.json" in the user's application data. */
    static juce::String getDefaultPath();

    explicit EditorSettings (juce::String path = getDefaultPath());

    /** Reads the file; each preference the file does not name with a known text takes its
        default, and a missing or unreadable file gives all three defaults. Creates no file. */
    void load();
    /** Writes the three preferences. A failed write leaves the previous file as it was. */
    void save() const;

    /** Records a knob mode; a choice that is not a mode is recorded but stored as "linear". */
    void setKnobMode (MenuChoice choice);
    /** Records a sensitivity; a choice that is not one leaves the stored text as it was. */
    void setKnobSensitivity (MenuChoice choice);
    /** Records a GUI size; a choice that is not a size is stored as M. */
    void setUiSize (MenuChoice choice);

    MenuChoice getKnobMode() const noexcept { return knobMode; }
    MenuChoice getKnobSensitivity() const noexcept { return knobSensitivity; }
    MenuChoice getUiSize() const noexcept { return uiSize; }

    /** What save() writes. */
    const juce::DynamicObject& asJson() const noexcept { return *json; }

    void setPath (const juce::String& newPath) { path = newPath; }
    const juce::String& getPath() const noexcept { return path; }

private:
    MenuChoice knobMode = knobLinear;
    MenuChoice knobSensitivity = sensitivityNormal;
    MenuChoice uiSize = sizeM;
    juce::DynamicObject::Ptr json{new juce::DynamicObject()};
    juce::String path;
};

} // namespace QVT
