/*
 * Keeps the three editor preferences twice, as MenuChoice members and as text properties of one
 * DynamicObject, and each setter updates both together. load parses the JSON file and routes every
 * value through the setters; save writes the object whole through FileReplacer. Until load or a
 * setter has run, the object holds no properties. The static tables map choices to stored texts,
 * menu texts, scale factors and drag distances.
 */
#include "EditorSettings.h"

#include "FileReplacer.h"

#include <NimbrelBuildInfo.h>

namespace QVT
{
namespace
{
// Keys of the JSON object, shared by the setters that write them and by load, which reads them
// back.
const juce::Identifier knobModeProperty ("knob_mode");
const juce::Identifier knobSensitivityProperty ("knob_sensitivity");
const juce::Identifier guiSizeProperty ("gui_size");
} // namespace

const std::array<EditorSettings::Size, 6>& EditorSettings::getSizes()
{
    static const std::array<Size, 6> sizes{{
        {sizeXS, "xs", "XS (80%)", 0.8},
        {sizeS, "s", "S (90%)", 0.9},
        {sizeM, "m", "M (100%)", 1.0},
        {sizeL, "l", "L (110%)", 1.1},
        {sizeXL, "xl", "XL (150%)", 1.5},
        {sizeXXL, "xxl", "XXL (200%)", 2.0},
    }};
    return sizes;
}

const EditorSettings::Size& EditorSettings::sizeOf (MenuChoice choice)
{
    for (const auto& size : getSizes())
        if (size.choice == choice)
            return size;
    // Reached only for a choice that is not a size; index 2 of the table is M, with scale 1.0.
    return getSizes()[2]; // M
}

int EditorSettings::dragDistanceOf (MenuChoice choice)
{
    // A longer distance needs more mouse travel for the same change: with Low a full sweep takes
    // 370 pixels instead of 215.
    switch (choice)
    {
        case sensitivityNormal:
            return 215;
        case sensitivityMedium:
            return 290;
        case sensitivityLow:
            return 370;
        default:
            return 0;
    }
}

juce::String EditorSettings::getDefaultPath()
{
    // The maker's folder: every product of the maker shares the preferences.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName() + "/" +
           BuildInfo::companyName + "/settings.json";
}

EditorSettings::EditorSettings (juce::String settingsPath) : path (std::move (settingsPath)) {}

//==============================================================================
void EditorSettings::setKnobMode (MenuChoice choice)
{
    knobMode = choice;
    json->setProperty (knobModeProperty, choice == knobCircular ? "circular" : "linear");
}

void EditorSettings::setKnobSensitivity (MenuChoice choice)
{
    knobSensitivity = choice;
    const char* text = choice == sensitivityNormal   ? "normal"
                       : choice == sensitivityMedium ? "medium"
                       : choice == sensitivityLow    ? "low"
                                                     : nullptr;
    if (text != nullptr)
        json->setProperty (knobSensitivityProperty, text);
}

void EditorSettings::setUiSize (MenuChoice choice)
{
    uiSize = choice;
    // sizeOf falls back to M, so a choice that is not a size stores "m" while uiSize keeps the
    // choice as given.
    json->setProperty (guiSizeProperty, sizeOf (choice).text);
}

//==============================================================================
void EditorSettings::load()
{
    // An empty or relative path counts as no file at all, the same as a missing one.
    const juce::File file (path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    if (file == juce::File() || !file.exists() || file.isDirectory())
    {
        // Defaults go through the setters, so the object holds all three properties and a later
        // save writes them.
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

    // Unknown texts keep M: "xl" selects sizeXL, while "huge" leaves sizeM.
    auto sizeChoice = sizeM;
    for (const auto& candidate : getSizes())
        if (size == candidate.text)
            sizeChoice = candidate.choice;

    setKnobMode (mode == "circular" ? knobCircular : knobLinear);
    setKnobSensitivity (sensitivity == "low"      ? sensitivityLow
                        : sensitivity == "medium" ? sensitivityMedium
                                                  : sensitivityNormal);
    setUiSize (sizeChoice);
}

void EditorSettings::save() const
{
    // Without an absolute path there is nowhere to write, so save returns quietly.
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return;

    const juce::File file (path);
    const auto folder = file.getParentDirectory();
    // A missing parent folder, or a non-directory entry at its path, is deleted and recreated as a
    // folder so the temporary file can sit beside the target.
    if (!folder.isDirectory())
    {
        folder.deleteFile();
        folder.createDirectory();
    }

    juce::MemoryOutputStream stream;
    json->writeAsJSON (stream, 0, false, 15);
    // Settings are a convenience: a failed write keeps the previous file and is not reported.
    (void)FileReplacer::replace (file, stream.getData(), stream.getDataSize());
}

} // namespace QVT
