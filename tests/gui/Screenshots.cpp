#include "GuiTestSupport.h"

#include "Menu.h"

#include <gtest/gtest.h>

using namespace nimbrel::test;

// Writes pictures of the editor and its opened menu into <build>/screenshots for a person to
// look at; the checks here only make sure each picture exists at the expected size.
namespace
{
juce::File screenshotFolder()
{
    auto folder = juce::File (NIMBREL_BINARY_DIR).getChildFile ("screenshots");
    folder.createDirectory();
    return folder;
}

void writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = screenshotFolder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

/** The window showing on the desktop other than the editor: the popup menu once it is open. */
juce::Component* openPopup (const juce::Component& editor)
{
    juce::Component* popup = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != &editor && c->isShowing())
            popup = c;
    return popup;
}

/** Brings the editor's window to the front with the keyboard focus, as a user's click in a host
    does; a menu stays open only while its window has the focus. */
bool focus (juce::Component& editor)
{
    editor.toFront (true);
    return pumpUntil ([&] { return editor.getPeer() != nullptr && editor.getPeer()->isFocused(); });
}
} // namespace

TEST (Screenshots, editorInEachStateAtSizesMAndXL)
{
    clearSettings();
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    ASSERT_NE (editor, nullptr);

    for (auto [sizeName, scale] : {std::pair<const char*, float>{"M", 1.0f}, {"XL", 1.5f}})
    {
        SCOPED_TRACE (sizeName);
        const auto size = juce::String ("-") + sizeName + ".png";
        const auto width = juce::roundToInt (1280 * scale);
        const auto height = juce::roundToInt (264 * scale);

        setParameter (*processor, QVT::Parameters::power, 1.0f);
        setParameter (*processor, QVT::Parameters::mix, 0.6f);
        editor->meters[0]->setValue (0.62);
        auto on = render (*editor, scale);
        EXPECT_EQ (on.getWidth(), width);
        EXPECT_EQ (on.getHeight(), height);
        writePng (on, "editor-power-on" + size);

        setParameter (*processor, QVT::Parameters::power, 0.0f);
        editor->meters[0]->setValue (0.0);
        writePng (render (*editor, scale), "editor-power-off" + size);

        setParameter (*processor, QVT::Parameters::power, 1.0f);
        editor->about.toFront (false);
        writePng (render (*editor, scale), "editor-about" + size);
        editor->about.toBack();
    }
}

TEST (Screenshots, openedMenu)
{
    clearSettings();
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (focus (*editor)) << "the editor's window never got the keyboard focus";

    // The real popup, as the settings button opens it.
    editor->showMenu();
    ASSERT_TRUE (pumpUntil ([&] { return openPopup (*editor) != nullptr; })) << "the settings menu never opened";
    auto picture = render (*openPopup (*editor));
    EXPECT_GT (picture.getHeight(), 100);
    writePng (picture, "menu.png");

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([&] { return openPopup (*editor) == nullptr; })) << "the settings menu never closed";

    // One submenu on its own, to show how its ticks look.
    ASSERT_TRUE (focus (*editor)) << "the editor's window never got the keyboard focus back";
    const auto built = QVT::Menu::create (editor->commands.getSettings());
    for (juce::PopupMenu::MenuItemIterator it (built); it.next();)
        if (it.getItem().text == "GUI Size")
            it.getItem().subMenu->showMenuAsync ({});
    ASSERT_TRUE (pumpUntil ([&] { return openPopup (*editor) != nullptr; })) << "the GUI Size menu never opened";
    writePng (render (*openPopup (*editor)), "menu-gui-size.png");

    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (200);
    editor.reset();
    pumpMessages (100);
}
