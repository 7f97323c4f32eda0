#pragma once

#include "EditorSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace QVT
{
/** The settings menu's popup: three submenus of preferences with ticks at the current ones, then
    the items of the commands. It only builds the items; what each one does when chosen is
    MenuCommands::perform, and the editor opens it (BaseEditor::showMenu). No state, message
    thread only (the framework's menus are).
*/
struct Menu : MenuChoices
{
    /** The popup for these preferences; each item's ID is its MenuChoice. */
    static juce::PopupMenu create (const EditorSettings& preferences);
};

} // namespace QVT
