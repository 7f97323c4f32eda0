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

KnobScale bassCutScale()
{
    KnobScale s{"BASS CUT", "Hz", {}};
    for (auto hz : {"10", "20", "50", "100", "200", "500"})
        s.marks.push_back ({positionFor (Parameters::bassCut, hz), hz});
    s.marks.push_back ({positionFor (Parameters::bassCut, "1000"), "1k"});
    for (auto hz : {"15", "30", "70", "150", "300", "700"})
        s.marks.push_back ({positionFor (Parameters::bassCut, hz), {}});
    return s;
}

KnobScale damperScale()
{
    KnobScale s{"DAMPER", {}, {}};
    const auto& damper = Parameters::describe (Parameters::damper);
    for (int entry = 0; entry < damper.numChoices; ++entry)
        s.marks.push_back ({choicePosition (entry, damper.numChoices), damper.choices[(size_t)entry]});
    return s;
}

KnobScale preDelayScale()
{
    KnobScale s{"PRE-DELAY", "ms", {}};
    for (auto ms : {"0", "1", "2", "5", "10", "20", "50", "100", "200", "500"})
        s.marks.push_back ({juce::jmin (1.0f, positionFor (Parameters::delay, ms)), ms});
    s.marks.push_back ({positionFor (Parameters::delay, "0.5"), {}});
    return s;
}

KnobScale mixScale()
{
    KnobScale s{"MIX", "%", {}};
    for (int percent = 0; percent <= 100; percent += 10)
        s.marks.push_back ({positionFor (Parameters::mix, juce::String (percent)),
                            percent % 20 == 0 ? juce::String (percent) : juce::String()});
    return s;
}
} // namespace

float choicePosition (int entry, int numEntries)
{
    return std::floor (100.0f * (float)entry / (float)(numEntries - 1)) / 100.0f;
}

std::vector<KnobScale> makeKnobScales()
{
    return {bassCutScale(), damperScale(), preDelayScale(), mixScale()};
}

} // namespace QVT::Artwork
