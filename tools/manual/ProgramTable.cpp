#include "ProgramTable.h"

#include "FactoryBank.h"
#include "ParameterTable.h"

#include <cmath>

namespace nimbrel::manual
{
namespace
{
/** What a program makes a control show; "kept" for a parameter it leaves alone. */
juce::String shown (const QVT::Programs::Program& program, QVT::Parameters::Index index)
{
    if (index >= program.numValues)
        return "kept";
    const auto& parameter = QVT::Parameters::describe (index);
    const auto value = program.values[(size_t)index];
    if (!parameter.isChoice()) // a number and its unit stay on one line
        return juce::String (QVT::Parameters::valueToText (parameter, value))
            .replace (" ", juce::CharPointer_UTF8 ("\xc2\xa0"));
    return parameter.choices[(size_t)std::lround (value * (float)(parameter.numChoices - 1))];
}
} // namespace

juce::String writeProgramTable (const juce::File& folder)
{
    using namespace QVT::Parameters;
    juce::String md;
    md << "| Program | Power | Bass Cut | Damper | Pre-Delay | Mix | For |\n"
       // Column widths follow the dashes: the description gets the room.
       << "|:-----------------|:-----:|---------:|------:|----------:|------:|:----------------------------|\n";
    for (const auto& program : QVT::Programs::all())
        md << "| **" << program.name << "** | " << shown (program, power) << " | " << shown (program, bassCut) << " | "
           << shown (program, damper) << " | " << shown (program, delay) << " | " << shown (program, mix) << " | "
           << program.purpose << " |\n";
    md << "\n: The factory programs, in the order hosts number them, as the panel shows them.\n";

    const auto file = folder.getChildFile ("programs.md");
    if (!file.replaceWithText (md, false, false, "\n"))
        return "cannot write " + file.getFullPathName();
    return {};
}

} // namespace nimbrel::manual
