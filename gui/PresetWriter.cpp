/*
 * Builds the preset listing from the editor's knobs and toggles, each line keyed by the control's
 * component ID. The whole text then goes to FileReplacer in one write.
 */
#include "PresetWriter.h"

#include "BaseEditor.h"
#include "FileReplacer.h"
#include "PresetFile.h"

#include <NimbrelBuildInfo.h>

namespace QVT
{
namespace
{
const char* const lineEnd = "\r\n";

/** The parameter's choice text for a toggle state, or empty when it has no such choice. */
juce::String choiceName (const juce::RangedAudioParameter* parameter, int index)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (parameter))
        if (index < choice->choices.size())
            return choice->choices[index];
    return {};
}
} // namespace

juce::String PresetWriter::createText (const BaseEditor& editor)
{
    juce::String text;
    text << "Preset for " << BuildInfo::productName << lineEnd << lineEnd;

    for (auto* knob : editor.knobs)
        text << knob->getComponentID() << ": " << PresetFile::formatValue ((float)knob->getValue()) << lineEnd;

    for (auto* toggle : editor.toggles)
    {
        const auto id = toggle->getComponentID();
        const auto state = toggle->getToggleState() ? 1 : 0;
        // The component ID doubles as the parameter ID here, so a toggle whose ID names no
        // parameter gets an empty choice name after its state.
        text << id << ": " << state << " " << choiceName (editor.processor.getParameterTree().getParameter (id), state)
             << lineEnd;
    }
    return text;
}

bool PresetWriter::write (const BaseEditor& editor, const juce::File& file)
{
    return FileReplacer::replace (file, createText (editor));
}

} // namespace QVT
