#include "Menu.h"

#include "BaseEditor.h"
#include "PluginInfo.h"
#include "PresetFile.h"
#include "PresetWriter.h"

#include <NimbrelBuildInfo.h>

namespace QVT
{
Menu::Menu (BaseEditor& owner) : editor (owner) {}

Menu::~Menu() = default;

//==============================================================================
void Menu::setKnobMode (MenuChoice choice)
{
    settings.setKnobMode (choice);
    if (choice != knobLinear && choice != knobCircular)
        return;

    const auto style = choice == knobLinear ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::Rotary;
    for (auto* knob : editor.knobs)
        if (knob->getSliderStyle() != juce::Slider::LinearVertical)
            knob->setSliderStyle (style);
}

void Menu::setKnobSensitivity (MenuChoice choice)
{
    settings.setKnobSensitivity (choice);
    if (const auto distance = EditorSettings::dragDistanceOf (choice); distance > 0)
        for (auto* knob : editor.knobs)
            knob->setMouseDragSensitivity (distance);
}

void Menu::setUiSize (MenuChoice choice)
{
    settings.setUiSize (choice);
    // Process-wide: every open editor in this host process takes the new size at once.
    juce::Desktop::getInstance().setGlobalScaleFactor ((float)EditorSettings::sizeOf (choice).scale);
}

//==============================================================================
void Menu::loadSettings()
{
    settings.load();
    setKnobMode (settings.getKnobMode());
    setKnobSensitivity (settings.getKnobSensitivity());
    setUiSize (settings.getUiSize());
}

void Menu::saveSettings()
{
    settings.save();
}

//==============================================================================
juce::PopupMenu Menu::createPopupMenu() const
{
    juce::PopupMenu modeMenu;
    modeMenu.addItem (knobLinear, "Linear", true, getKnobMode() == knobLinear);
    modeMenu.addItem (knobCircular, "Circular", true, getKnobMode() == knobCircular);

    juce::PopupMenu sensitivityMenu;
    sensitivityMenu.addItem (sensitivityNormal, "Normal", true, getKnobSensitivity() == sensitivityNormal);
    sensitivityMenu.addItem (sensitivityMedium, "Medium", true, getKnobSensitivity() == sensitivityMedium);
    sensitivityMenu.addItem (sensitivityLow, "Low", true, getKnobSensitivity() == sensitivityLow);

    juce::PopupMenu sizeMenu;
    for (const auto& size : EditorSettings::getSizes())
        sizeMenu.addItem (size.choice, size.itemText, true, getUiSize() == size.choice);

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
    menu.addItem (loadPresetFile, "Load Preset...");
    return menu;
}

void Menu::show()
{
    // The menu may outlive the editor: a late answer must find out that the editor is gone.
    juce::Component::SafePointer<BaseEditor> safeEditor (&editor);
    services.showMenu (createPopupMenu(),
                       [safeEditor] (int itemId)
                       {
                           if (auto* liveEditor = safeEditor.getComponent())
                               liveEditor->menu.handleMenuResult (itemId);
                       });
}

void Menu::handleMenuResult (int itemId)
{
    switch (itemId)
    {
        case knobLinear:
        case knobCircular:
            setKnobMode ((MenuChoice)itemId);
            saveSettings();
            break;
        case sensitivityNormal:
        case sensitivityMedium:
        case sensitivityLow:
            setKnobSensitivity ((MenuChoice)itemId);
            saveSettings();
            break;
        case sizeXS:
        case sizeS:
        case sizeM:
        case sizeL:
        case sizeXL:
        case sizeXXL:
            setUiSize ((MenuChoice)itemId);
            saveSettings();
            break;
        case checkForUpdates:
            services.openUrl (juce::URL (BuildInfo::accountUrl));
            break;
        case openManual:
            openTheManual();
            break;
        case showAbout:
            editor.about.toFront (true);
            break;
        case showInfo:
            services.showMessage (BuildInfo::productName, PluginInfo::gather (editor.processor).toText(), &editor);
            break;
        case savePresetFile:
            savePreset();
            break;
        case loadPresetFile:
            loadPreset();
            break;
        default:
            break;
    }
}

//==============================================================================
juce::Array<juce::File> Menu::getLocalManualFiles()
{
    const auto fileName = juce::String (BuildInfo::productName) + ".pdf";
    return {juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                .getChildFile (BuildInfo::companyName)
                .getChildFile ("Manuals")
                .getChildFile (fileName),
            // Where the Debian package installs its documentation.
            juce::File ("/usr/share/doc/nimbrel").getChildFile (fileName)};
}

juce::URL Menu::getOnlineManualUrl()
{
    return juce::URL (juce::String (BuildInfo::manualsUrl) + BuildInfo::companyName + "_" + BuildInfo::productName +
                      "_Manual.pdf");
}

void Menu::openTheManual()
{
    for (const auto& local : localManualFiles)
    {
        if (local.exists())
        {
            services.openFile (local);
            return;
        }
    }
    services.openUrl (getOnlineManualUrl());
}

void Menu::savePreset()
{
    fileChooser = std::make_unique<juce::FileChooser> (
        "Save Preset...", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.h", true);

    juce::Component::SafePointer<BaseEditor> safeEditor (&editor);
    services.chooseFileToSave (*fileChooser,
                               [safeEditor] (const juce::File& file)
                               {
                                   auto* liveEditor = safeEditor.getComponent();
                                   if (liveEditor == nullptr || file == juce::File())
                                       return;
                                   PresetWriter::write (*liveEditor, file);
                               });
}

void Menu::loadPreset()
{
    fileChooser = std::make_unique<juce::FileChooser> (
        "Load Preset...", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.h", true);

    juce::Component::SafePointer<BaseEditor> safeEditor (&editor);
    services.chooseFileToOpen (*fileChooser,
                               [safeEditor] (const juce::File& file)
                               {
                                   auto* liveEditor = safeEditor.getComponent();
                                   if (liveEditor == nullptr || file == juce::File())
                                       return;
                                   liveEditor->menu.loadPresetFrom (file);
                               });
}

void Menu::loadPresetFrom (const juce::File& file)
{
    const auto reading = PresetFile::readFile (file);
    if (reading.program)
    {
        editor.processor.applyProgram (*reading.program);
        return;
    }
    services.showMessage (BuildInfo::productName,
                          "The preset \"" + file.getFileName() + "\" was not loaded: " + reading.error + ".", &editor);
}

} // namespace QVT
