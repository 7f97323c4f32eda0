#include "NimbrelDsp.h"
#include "NimbrelEditor.h"
#include "NimbrelPlugin.h"

#include <juce_LV2ClientExtensions.h>

#include <cmath>

namespace QVT
{
namespace
{
// LV2 names its units by URI.
juce::String lv2UnitUri (std::string_view unit)
{
    const juce::String prefix ("http://lv2plug.in/ns/extensions/units#");
    if (unit == "Hz")
        return prefix + "hz";
    if (unit == "ms")
        return prefix + "ms";
    if (unit == "%")
        return prefix + "pc";
    return {};
}

// The table's entry for a parameter of the processor, or null.
const Parameters::Description* describe (const juce::AudioProcessorParameter& parameter)
{
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
    return withId != nullptr ? Parameters::find (withId->paramID.toStdString()) : nullptr;
}

/** The processor as the plug-in's formats get it: LV2 hosts see its parameters in their plain
    values (Parameters::toPlain), with units, the damper as its steps and Power as a switch, under
    the LV2 names of the parameter table. */
class NimbrelPluginProcessor final : public NimbrelProcessor, public juce::LV2ClientExtensions
{
public:
    std::optional<HostParameter> getLV2HostParameter (const juce::AudioProcessorParameter& parameter) const override
    {
        const auto* description = describe (parameter);
        if (description == nullptr)
            return std::nullopt;

        const auto plain = Parameters::plainRange (*description);
        HostParameter host;
        host.range = juce::NormalisableRange<float> (
            plain.minimum, plain.maximum,
            [description] (float, float, float normalised) { return Parameters::toPlain (*description, normalised); },
            [description] (float, float, float value) { return Parameters::fromPlain (*description, value); },
            [isInteger = plain.isInteger] (float start, float end, float value)
            { return juce::jlimit (start, end, isInteger ? std::round (value) : value); });
        host.type = description->isSwitch ? ValueType::boolean
                    : plain.isInteger     ? ValueType::integer
                                          : ValueType::floating;
        host.unitUri = lv2UnitUri (description->unit);
        return host;
    }

    juce::String getLV2ParameterIri (const juce::AudioProcessorParameter& parameter) const override
    {
        const auto* description = describe (parameter);
        return description != nullptr ? description->lv2Name : "";
    }
};
} // namespace

std::unique_ptr<NimbrelProcessor> createNimbrelPlugin (std::unique_ptr<BaseDsp> engine)
{
    auto processor = std::make_unique<NimbrelPluginProcessor>();
    processor->setEditorFactory ([] (BaseProcessor& owner)
                                 { return new NimbrelEditor (static_cast<NimbrelProcessor&> (owner)); });
    processor->finishCreation (std::move (engine));
    return processor;
}
} // namespace QVT

// The framework's plug-in client calls this once per instance; the caller owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return QVT::createNimbrelPlugin (std::make_unique<QVT::NimbrelDsp>()).release();
}
