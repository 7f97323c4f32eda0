#include "ControlTables.h"

#include "ParameterTable.h"

namespace nimbrel::manual
{
juce::String writeControlTables (const juce::File& folder)
{
    juce::String md;
    md << "| Knob travel |";
    for (const auto& parameter : QVT::Parameters::table)
        if (!parameter.isChoice())
            md << " " << parameter.id << " |";
    md << "\n|---:|";
    for (const auto& parameter : QVT::Parameters::table)
        if (!parameter.isChoice())
            md << "---:|";
    md << "\n";
    for (int tenth = 0; tenth <= 10; ++tenth)
    {
        const auto v = (float)tenth / 10.0f;
        md << "| " << tenth * 10 << " % |";
        for (const auto& parameter : QVT::Parameters::table)
            if (!parameter.isChoice())
                md << " " << juce::String (QVT::Parameters::valueToText (parameter, v)) << " |";
        md << "\n";
    }
    md << "\n: What the controls show along their travel (host parameter value 0 to 1).\n";

    const auto file = folder.getChildFile ("controls.md");
    if (!file.replaceWithText (md, false, false, "\n"))
        return "cannot write " + file.getFullPathName();
    return {};
}

} // namespace nimbrel::manual
