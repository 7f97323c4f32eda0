/*
 * Turns menu item IDs into actions on the owning BaseEditor and the desktop. Preference setters
 * first record the choice in the EditorSettings member, then apply it to every knob or to the
 * global scale; perform adds a save after each preference so the file follows every menu choice.
 * Everything that opens a window, browser or file goes through the replaceable DesktopServices
 * member.
 */
#include "MenuCommands.h"

#include "BaseEditor.h"
#include "PluginInfo.h"
#include "PresetWriter.h"

#include <NimbrelBuildInfo.h>

namespace QVT
{
MenuCommands::MenuCommands (BaseEditor& owner) : editor (owner) {}

MenuCommands::~MenuCommands() = default;

//==============================================================================
void MenuCommands::setKnobMode (MenuChoice choice)
{
    settings.setKnobMode (choice);
    // A choice that is not a mode is recorded but changes no knob.
    if (choice != knobLinear && choice != knobCircular)
        return;

    const auto style = choice == knobLinear ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::Rotary;
    // Knobs styled LinearVertical are left as they are; every other knob takes the new style.
    for (auto* knob : editor.knobs)
        if (knob->getSliderStyle() != juce::Slider::LinearVertical)
            knob->setSliderStyle (style);
}

void MenuCommands::setKnobSensitivity (MenuChoice choice)
{
    settings.setKnobSensitivity (choice);
    // A choice that is not a sensitivity gives distance 0, so the knobs keep their current
    // sensitivity.
    if (const auto distance = EditorSettings::dragDistanceOf (choice); distance > 0)
        for (auto* knob : editor.knobs)
            knob->setMouseDragSensitivity (distance);
}

void MenuCommands::setUiSize (MenuChoice choice)
{
    settings.setUiSize (choice);
    // Process-wide: every open editor in this host process takes the new size at once.
    juce::Desktop::getInstance().setGlobalScaleFactor ((float)EditorSettings::sizeOf (choice).scale);
}

//==============================================================================
void MenuCommands::loadSettings()
{
    // Load first, then apply: the settings object only records, so each setter here pushes the
    // loaded choice into the knobs and the scale.
    settings.load();
    setKnobMode (settings.getKnobMode());
    setKnobSensitivity (settings.getKnobSensitivity());
    setUiSize (settings.getUiSize());
}

void MenuCommands::saveSettings()
{
    settings.save();
}

//==============================================================================
void MenuCommands::perform (int itemId)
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
            // The text gathered from the editor's processor is shown in a message box associated
            // with the editor.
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
juce::Array<juce::File> MenuCommands::getLocalManualFiles()
{
    const auto fileName = juce::String (BuildInfo::productName) + ".pdf";
    return {juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                .getChildFile (BuildInfo::companyName)
                .getChildFile ("Manuals")
                .getChildFile (fileName),
            juce::File (BuildInfo::packageDocumentationFolder).getChildFile (fileName)};
}

juce::URL MenuCommands::getOnlineManualUrl()
{
    return juce::URL (juce::String (BuildInfo::manualsUrl) + BuildInfo::companyName + "_" + BuildInfo::productName +
                      "_Manual.pdf");
}

void MenuCommands::openTheManual()
{
    // The first existing local file wins; only when none exists is the online address opened.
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

void MenuCommands::savePreset()
{
    // The chooser is a member because the dialog answers later; a second call replaces the
    // previous chooser.
    fileChooser = std::make_unique<juce::FileChooser> (
        "Save Preset...", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.h", true);

    // The dialog may answer after the editor is gone; the safe pointer then reads null and nothing
    // is written.
    juce::Component::SafePointer<BaseEditor> safeEditor (&editor);
    services.chooseFileToSave (*fileChooser,
                               [safeEditor] (const juce::File& file)
                               {
                                   auto* liveEditor = safeEditor.getComponent();
                                   // A cancelled dialog yields a default-constructed file, which
                                   // is ignored here.
                                   if (liveEditor == nullptr || file == juce::File())
                                       return;
                                   // A failed write leaves any earlier file whole; like every refusal in
                                   // the editor, it shows nothing.
                                   [[maybe_unused]] const auto written = PresetWriter::write (*liveEditor, file);
                               });
}

} // namespace QVT
