#include "ControlTables.h"

#include "ParameterText.h"

namespace nimbrel::manual
{
juce::String writeControlTables (const juce::File& folder)
{
    juce::String md;
    md << "| Knob travel | BassCut | Delay | Mix |\n"
       << "|---:|---:|---:|---:|\n";
    for (int tenth = 0; tenth <= 10; ++tenth)
    {
        const auto v = (float)tenth / 10.0f;
        md << "| " << tenth * 10 << " % | " << QVT::ParameterText::bassCutToText (v) << " | "
           << QVT::ParameterText::delayToText (v) << " | " << QVT::ParameterText::linearToText (v, 0.0f, 100.0f, "%")
           << " |\n";
    }
    md << "\n: What the controls show along their travel (host parameter value 0 to 1).\n";

    const auto file = folder.getChildFile ("controls.md");
    if (!file.replaceWithText (md, false, false, "\n"))
        return "cannot write " + file.getFullPathName();
    return {};
}

} // namespace nimbrel::manual
