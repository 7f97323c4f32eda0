#include "KnobScales.h"

#include "ParameterTable.h"

namespace QVT::Artwork
{
namespace
{
// Where the knob stands for a typed value, by the parameter's own text law and the knob's travel.
float positionFor (Parameters::Index index, const juce::String& text)
{
    const auto& parameter = Parameters::describe (index);
    return Parameters::knobPosition (parameter, Parameters::textToValue (parameter, text.toStdString()));
}

/** A number as a scale prints it: "20", "1k" for a thousand. */
juce::String label (double value)
{
    return value >= 1000.0 ? juce::String (juce::roundToInt (value / 1000.0)) + "k"
                           : juce::String (juce::roundToInt (value));
}

void mark (KnobScale& scale, const Parameters::Description& parameter, double value, bool labelled)
{
    const auto position = juce::jmin (1.0f, positionFor (parameter.index, juce::String (value)));
    scale.marks.push_back ({position, labelled ? label (value) : juce::String()});
}

/** A scale labelled in steps of 1, 2 and 5 per decade (from 0 on a scale that starts there), with
    unlabelled ticks between: at 1.5, 3 and 7 on a logarithmic scale, at 0.5 on the pre-delay's. */
void decades (KnobScale& scale, const Parameters::Description& parameter)
{
    const bool logarithmic = parameter.minimum > 0.0f;
    const auto first = logarithmic ? (double)parameter.minimum : 1.0;
    if (!logarithmic)
        mark (scale, parameter, parameter.minimum, true);
    for (auto decade = first; decade <= parameter.maximum; decade *= 10.0)
        for (auto step : {1.0, 2.0, 5.0})
            if (decade * step <= parameter.maximum)
                mark (scale, parameter, decade * step, true);
    if (!logarithmic)
        mark (scale, parameter, 0.5, false);
    for (auto decade = first; logarithmic && decade <= parameter.maximum; decade *= 10.0)
        for (auto step : {1.5, 3.0, 7.0})
            if (decade * step < parameter.maximum)
                mark (scale, parameter, decade * step, false);
}

/** Every tenth of the range, labelled every fifth. */
void tenths (KnobScale& scale, const Parameters::Description& parameter)
{
    for (int tenth = 0; tenth <= 10; ++tenth)
        mark (scale, parameter, parameter.minimum + (parameter.maximum - parameter.minimum) * tenth / 10.0,
              tenth % 2 == 0);
}

KnobScale scaleOf (const Parameters::Description& parameter)
{
    KnobScale s{juce::String (parameter.name).toUpperCase(), parameter.unit, {}};
    switch (parameter.law)
    {
        case Parameters::Law::choices:
            for (int entry = 0; entry < parameter.numChoices; ++entry)
                s.marks.push_back ({choicePosition (entry, parameter.numChoices), parameter.choices[(size_t)entry]});
            break;
        case Parameters::Law::bassCutHertz:
        case Parameters::Law::delayMilliseconds:
            decades (s, parameter);
            break;
        case Parameters::Law::linear:
            tenths (s, parameter);
            break;
    }
    return s;
}
} // namespace

float choicePosition (int entry, int numEntries)
{
    return std::floor (100.0f * (float)entry / (float)(numEntries - 1)) / 100.0f;
}

std::vector<KnobScale> makeKnobScales()
{
    std::vector<KnobScale> scales;
    for (int well = 0; well < Parameters::numKnobs; ++well)
        scales.push_back (scaleOf (Parameters::knobInWell (well)));
    return scales;
}

} // namespace QVT::Artwork
