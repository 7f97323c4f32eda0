#include "ProgramTable.h"

#include "FactoryBank.h"
#include "ParameterTable.h"

#include <cmath>

namespace nimbrel::manual
{
namespace
{
/** What a program makes a control show; "kept" for a parameter it leaves alone. */
juce::String shown (const QVT::Program& program, QVT::Parameters::Index index)
{
    if (!program.setsParameter (index))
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
    juce::String md, rule;
    md << "| Program |";
    // Column widths follow the dashes: the description gets the room.
    rule << "|:-----------------|";
    for (const auto& parameter : QVT::Parameters::table)
    {
        md << " " << parameter.name << " |";
        rule << (parameter.isSwitch ? ":-----:|" : "---------:|");
    }
    md << " For |\n" << rule << ":----------------------------|\n";
    for (const auto& program : QVT::Programs::all())
    {
        md << "| **" << program.name << "** |";
        for (const auto& parameter : QVT::Parameters::table)
            md << " " << shown (program, parameter.index) << " |";
        md << " " << program.purpose << " |\n";
    }
    md << "\n: The factory programs, in the order hosts number them, as the panel shows them.\n";

    const auto file = folder.getChildFile ("programs.md");
    if (!file.replaceWithText (md, false, false, "\n"))
        return "cannot write " + file.getFullPathName();
    return {};
}

} // namespace nimbrel::manual
