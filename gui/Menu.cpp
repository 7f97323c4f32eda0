#include "Menu.h"

#include "BaseEditor.h"
#include "FileReplacer.h"
#include "PluginInfo.h"
#include "PresetWriter.h"

#include <NimbrelBuildInfo.h>

namespace QVT
{
namespace
{
struct SizeChoice
{
    Menu::MenuChoice choice;
    const char* text;     // as stored in the settings file
    const char* itemText; // as shown in the menu
    double scale;
};

constexpr SizeChoice sizeChoices[] = {
    {Menu::sizeXS, "xs", "XS (80%)", 0.8},  {Menu::sizeS, "s", "S (90%)", 0.9},
    {Menu::sizeM, "m", "M (100%)", 1.0},    {Menu::sizeL, "l", "L (110%)", 1.1},
    {Menu::sizeXL, "xl", "XL (150%)", 1.5}, {Menu::sizeXXL, "xxl", "XXL (200%)", 2.0},
};

const SizeChoice& findSize (Menu::MenuChoice choice)
{
    for (const auto& size : sizeChoices)
        if (size.choice == choice)
            return size;
    return sizeChoices[2]; // M
}

const juce::Identifier knobModeProperty ("knob_mode");
const juce::Identifier knobSensitivityProperty ("knob_sensitivity");
const juce::Identifier guiSizeProperty ("gui_size");
} // namespace

Menu::Menu (BaseEditor& owner) : editor (owner), settingsPath (getDefaultSettingsPath()) {}

Menu::~Menu() = default;

juce::String Menu::getDefaultSettingsPath()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName() +
           "/Quorvath/settings.json";
}

//==============================================================================
void Menu::setKnobMode (MenuChoice choice)
{
    knobMode = choice;

    const char* text = "linear";
    if (choice == knobLinear || choice == knobCircular)
    {
        const auto style = choice == knobLinear ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::Rotary;
        for (auto* knob : editor.knobs)
            if (knob->getSliderStyle() != juce::Slider::LinearVertical)
                knob->setSliderStyle (style);
        text = choice == knobLinear ? "linear" : "circular";
    }
    settings->setProperty (knobModeProperty, text);
}

void Menu::setKnobSensitivity (MenuChoice choice)
{
    knobSensitivity = choice;

    // Pixels of drag that cover a knob's whole range: longer means finer control.
    int distance = 0;
    const char* text = nullptr;
    switch (choice)
    {
        case sensitivityNormal:
            distance = 215;
            text = "normal";
            break;
        case sensitivityMedium:
            distance = 290;
            text = "medium";
            break;
        case sensitivityLow:
            distance = 370;
            text = "low";
            break;
        default:
            break;
    }
    if (distance == 0)
        return;

    for (auto* knob : editor.knobs)
        knob->setMouseDragSensitivity (distance);
    settings->setProperty (knobSensitivityProperty, text);
}

void Menu::setUiSize (MenuChoice choice)
{
    uiSize = choice;
    const auto& size = findSize (choice);
    // Process-wide: every open editor in this host process takes the new size at once.
    juce::Desktop::getInstance().setGlobalScaleFactor ((float)size.scale);
    settings->setProperty (guiSizeProperty, size.text);
}

//==============================================================================
void Menu::loadSettings()
{
    const juce::File file (settingsPath.isNotEmpty() && juce::File::isAbsolutePath (settingsPath)
                               ? juce::File (settingsPath)
                               : juce::File());
    if (file == juce::File() || !file.exists() || file.isDirectory())
    {
        setKnobMode (knobLinear);
        setKnobSensitivity (sensitivityNormal);
        setUiSize (sizeM);
        return;
    }

    // Anything but a JSON object yields no properties, so every lookup falls back to its default.
    const auto parsed = juce::JSON::parse (file.loadFileAsString());
    const auto mode = parsed.getProperty (knobModeProperty, "linear").toString();
    const auto sensitivity = parsed.getProperty (knobSensitivityProperty, "normal").toString();
    const auto size = parsed.getProperty (guiSizeProperty, "m").toString();

    auto sizeChoice = sizeM;
    for (const auto& candidate : sizeChoices)
        if (size == candidate.text)
            sizeChoice = candidate.choice;

    setKnobMode (mode == "circular" ? knobCircular : knobLinear);
    setKnobSensitivity (sensitivity == "low"      ? sensitivityLow
                        : sensitivity == "medium" ? sensitivityMedium
                                                  : sensitivityNormal);
    setUiSize (sizeChoice);
}

void Menu::saveSettings()
{
    if (settingsPath.isEmpty() || !juce::File::isAbsolutePath (settingsPath))
        return;

    const juce::File file (settingsPath);
    const auto folder = file.getParentDirectory();
    if (!folder.isDirectory())
    {
        folder.deleteFile();
        folder.createDirectory();
    }

    juce::MemoryOutputStream json;
    settings->writeAsJSON (json, 0, false, 15);
    FileReplacer::replace (file, json.getData(), json.getDataSize());
}

//==============================================================================
juce::PopupMenu Menu::createPopupMenu() const
{
    juce::PopupMenu modeMenu;
    modeMenu.addItem (knobLinear, "Linear", true, knobMode == knobLinear);
    modeMenu.addItem (knobCircular, "Circular", true, knobMode == knobCircular);

    juce::PopupMenu sensitivityMenu;
    sensitivityMenu.addItem (sensitivityNormal, "Normal", true, knobSensitivity == sensitivityNormal);
    sensitivityMenu.addItem (sensitivityMedium, "Medium", true, knobSensitivity == sensitivityMedium);
    sensitivityMenu.addItem (sensitivityLow, "Low", true, knobSensitivity == sensitivityLow);

    juce::PopupMenu sizeMenu;
    for (const auto& size : sizeChoices)
        sizeMenu.addItem (size.choice, size.itemText, true, uiSize == size.choice);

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

} // namespace QVT
