#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace QVT
{
/** The ways the editor reaches the desktop outside the plug-in: the web browser, the default
    application for a file, the native message box, the popup menu and the save and open dialogs.

    Each is a replaceable function so tests can see what would open without opening windows.
    The defaults call the framework. Message thread only.
*/
struct DesktopServices
{
    using MenuResult = std::function<void (int)>;
    using FileResult = std::function<void (const juce::File&)>;

    /** Opens a web address in the default browser. */
    std::function<void (const juce::URL&)> openUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

    /** Opens a file with the system's default application for it. */
    std::function<void (const juce::File&)> openFile = [] (const juce::File& file) { file.startAsProcess(); };

    /** Shows a native message box with one OK button; returns at once. */
    std::function<void (const juce::String& title, const juce::String& text, juce::Component* associated)> showMessage =
        [] (const juce::String& title, const juce::String& text, juce::Component* associated) {
            juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, text, associated,
                                                         nullptr);
        };

    /** Shows a popup menu at the mouse; the chosen item ID (0 when dismissed) arrives later. */
    std::function<void (juce::PopupMenu, MenuResult)> showMenu = [] (juce::PopupMenu menu, MenuResult result)
    { menu.showMenuAsync (juce::PopupMenu::Options(), std::move (result)); };

    /** Launches a save dialog for one file; the chooser must outlive the dialog. The result is
        the chosen file, or a default-constructed file when cancelled. */
    std::function<void (juce::FileChooser&, FileResult)> chooseFileToSave =
        [] (juce::FileChooser& chooser, FileResult result)
    {
        chooser.launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                             [result = std::move (result)] (const juce::FileChooser& fc) { result (fc.getResult()); });
    };

    /** Launches an open dialog for one existing file; as chooseFileToSave otherwise. */
    std::function<void (juce::FileChooser&, FileResult)> chooseFileToOpen =
        [] (juce::FileChooser& chooser, FileResult result)
    {
        chooser.launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [result = std::move (result)] (const juce::FileChooser& fc) { result (fc.getResult()); });
    };
};

} // namespace QVT
