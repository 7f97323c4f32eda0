#include "NimbrelProcessor.h"

#include "ParameterText.h"

namespace QVT
{
NimbrelProcessor::~NimbrelProcessor()
{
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
    return (ins == 1 && (outs == 1 || outs == 2)) || (ins == 2 && outs == 2);
}

void NimbrelProcessor::createParameters()
{
    createChoicesParameter (power, "Power", {"Off", "On"}, 1, 1);
    createFloatParameter (
        bassCut, "BassCut", 0.1f, [] (float v, int) { return ParameterText::bassCutToText (v); },
        [] (const juce::String& text) { return ParameterText::bassCutFromText (text); }, 1);
    createChoicesParameter (damper, "Damper", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 4, 1);
    createFloatParameter (
        delay, "Delay", 0.0f, [] (float v, int) { return ParameterText::delayToText (v); },
        [] (const juce::String& text) { return ParameterText::delayFromText (text); }, 1);
    createFloatParameter (mix, "Mix", 0.166f, 0.0f, 100.0f, "%", 1);
}

void NimbrelProcessor::createPresets()
{
    auto& program = programs[numPrograms++];
    program.number = 0;
    program.name = "Default";
    const float defaults[] = {1.0f, 0.1f, 0.4f, 0.0f, 0.166f};
    program.numValues = 5;
    std::copy (std::begin (defaults), std::end (defaults), program.values);
}

} // namespace QVT
