/*
 * Configures the NIMBREL processor on top of its base class. It accepts mono-to-mono,
 * mono-to-stereo and stereo-to-stereo layouts. It registers one host parameter per entry of
 * Parameters::table, with text conversion taken from that table, and loads the factory programs.
 */
#include "NimbrelProcessor.h"

#include "FactoryBank.h"

namespace QVT
{
NimbrelProcessor::~NimbrelProcessor()
{
    // The engine is released in this body, which runs before the base destructor, so it goes while
    // the processor it was built with a reference to is still whole.
    dsp.reset();
}

bool NimbrelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    auto in = layouts.getMainInputChannelSet();
    auto out = layouts.getMainOutputChannelSet();
    if (in.isDisabled() || out.isDisabled())
        return false;

    auto ins = in.size();
    auto outs = out.size();
    // Stereo in with mono out is the one pairing of one or two channels that is refused; a channel
    // count above two is refused as well.
    return (ins == 1 && (outs == 1 || outs == 2)) || (ins == 2 && outs == 2);
}

void NimbrelProcessor::createParameters()
{
    for (const auto& parameter : Parameters::table)
    {
        if (parameter.isChoice())
        {
            juce::StringArray choices (parameter.choices.data(), parameter.numChoices);
            // A choice's defaultValue is read as its index, hence the int cast.
            createChoicesParameter (parameter.index, parameter.id, choices, (int)parameter.defaultValue,
                                    parameter.versionHint);
            continue;
        }
        const auto* description = &parameter; // the table lives as long as the program
        createFloatParameter (
            parameter.index, parameter.id, parameter.defaultValue,
            [description] (float v, int) { return juce::String (Parameters::valueToText (*description, v)); },
            [description] (const juce::String& text)
            { return Parameters::textToValue (*description, text.toStdString()); },
            parameter.versionHint);
    }
}

// "Default" (every parameter's default), then the bank; the programs live in Programs::all().
void NimbrelProcessor::createPresets()
{
    programs = Programs::all();
    jassert (programs.size() <= (size_t)maxPrograms);
}

} // namespace QVT
