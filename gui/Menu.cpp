/*
 * Builds the settings popup from an EditorSettings: each item's ID is its MenuChoice value, so
 * MenuCommands::perform can switch on the ID the popup returns, and ticks mark the recorded
 * preferences.
 */
#include "Menu.h"

namespace QVT
{
juce::PopupMenu Menu::create (const EditorSettings& preferences)
{
    const auto mode = preferences.getKnobMode();
    juce::PopupMenu modeMenu;
    modeMenu.addItem (knobLinear, "Linear", true, mode == knobLinear);
    modeMenu.addItem (knobCircular, "Circular", true, mode == knobCircular);

    const auto sensitivity = preferences.getKnobSensitivity();
    juce::PopupMenu sensitivityMenu;
    sensitivityMenu.addItem (sensitivityNormal, "Normal", true, sensitivity == sensitivityNormal);
    sensitivityMenu.addItem (sensitivityMedium, "Medium", true, sensitivity == sensitivityMedium);
    sensitivityMenu.addItem (sensitivityLow, "Low", true, sensitivity == sensitivityLow);

    juce::PopupMenu sizeMenu;
    // Sizes come from the same table that load and save use, so the menu lists exactly the sizes
    // the file can name, in table order.
    for (const auto& size : EditorSettings::getSizes())
        sizeMenu.addItem (size.choice, size.itemText, true, preferences.getUiSize() == size.choice);

    juce::PopupMenu menu;
    menu.addSubMenu ("Knob Mode", modeMenu);
    menu.addSubMenu ("Knob Sensitivity", sensitivityMenu);
    menu.addSubMenu ("GUI Size", sizeMenu);
    menu.addSeparator();
    menu.addItem (checkForUpdates, "Check for Updates...");
    menu.addItem (openManual, "Open Manual...");
    menu.addItem (showAbout, "About...");
    menu.addSeparator();
    menu.addItem (showInfo, "Plugin/DAW Info...");
    menu.addItem (savePresetFile, "Save Preset...");
    return menu;
}

} // namespace QVT
