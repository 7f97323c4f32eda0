#include "KnobScales.h"

#include "ParameterText.h"

namespace QVT::Artwork
{
namespace
{
KnobScale bassCutScale()
{
    KnobScale s{"BASS CUT", "Hz", {}};
    for (auto hz : {"10", "20", "50", "100", "200", "500"})
        s.marks.push_back ({ParameterText::bassCutFromText (hz), hz});
    s.marks.push_back ({ParameterText::bassCutFromText ("1000"), "1k"});
    for (auto hz : {"15", "30", "70", "150", "300", "700"})
        s.marks.push_back ({ParameterText::bassCutFromText (hz), {}});
    return s;
}

KnobScale damperScale()
{
    KnobScale s{"DAMPER", {}, {}};
    for (int entry = 0; entry < 10; ++entry)
        s.marks.push_back ({choicePosition (entry, 10), juce::String (entry + 1)});
    return s;
}

KnobScale preDelayScale()
{
    KnobScale s{"PRE-DELAY", "ms", {}};
    for (auto ms : {"0", "1", "2", "5", "10", "20", "50", "100", "200", "500"})
        s.marks.push_back ({juce::jmin (1.0f, ParameterText::delayFromText (ms)), ms});
    s.marks.push_back ({ParameterText::delayFromText ("0.5"), {}});
    return s;
}

KnobScale mixScale()
{
    KnobScale s{"MIX", "%", {}};
    for (int percent = 0; percent <= 100; percent += 10)
        s.marks.push_back ({ParameterText::linearFromText (juce::String (percent), 0.0f, 100.0f),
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
