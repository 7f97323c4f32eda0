/*
 * Generates two Markdown tables for the manual from the parameter table. The first lists every
 * parameter with its range, default and help text. The second samples each continuous parameter's
 * value text at every tenth of the host value, with an extra column for knobs that turn by a
 * curve. Both files are rewritten whole, and the second is skipped when the first cannot be
 * written.
 */
#include "ControlTables.h"

#include "ParameterTable.h"

namespace nimbrel::manual
{
namespace
{
/** A value as the panel shows it: a choice's entry, a continuous value's text. */
juce::String shown (const QVT::Parameters::Description& parameter, float normalised)
{
    if (parameter.isChoice())
        return parameter.choices[(size_t)juce::roundToInt (normalised * (float)(parameter.numChoices - 1))];
    return QVT::Parameters::valueToText (parameter, normalised);
}

juce::String controlList()
{
    juce::String md = "| Control | Parameter | Range | Default | What it does |\n|---|---|---|---|---|\n";
    for (const auto& parameter : QVT::Parameters::table)
    {
        // Switches list both states; other controls show their two ends with an ellipsis between
        // them.
        const auto range = parameter.isSwitch ? shown (parameter, 0.0f) + ", " + shown (parameter, 1.0f)
                                              : shown (parameter, 0.0f) + " … " + shown (parameter, 1.0f);
        const auto steps = parameter.isChoice() && !parameter.isSwitch
                               ? " (" + juce::String (parameter.numChoices) + " steps)"
                               : juce::String();
        md << "| " << parameter.name << (parameter.hasKnob() ? " knob" : " lamp") << " | " << parameter.id << " | "
           << range << steps << " | " << shown (parameter, parameter.defaultNormalised()) << " | " << parameter.help
           << " |\n";
    }
    // The line starting with a colon after a table is that table's caption.
    return md + "\n: The controls, in the order the host lists them.\n";
}
} // namespace

juce::String writeControlTables (const juce::File& folder)
{
    // Written as plain text with no byte-order mark and \n line endings.
    if (const auto list = folder.getChildFile ("control-list.md");
        !list.replaceWithText (controlList(), false, false, "\n"))
        return "cannot write " + list.getFullPathName();

    // One column per continuous parameter at each host value, and for a knob that turns by a
    // curve of its own, one more at each share of the knob's turn.
    juce::String md;
    md << "| Value or turn |";
    for (const auto& parameter : QVT::Parameters::table)
        if (!parameter.isChoice())
        {
            md << " " << parameter.id << " |";
            if (parameter.knobHasCurve())
                md << " " << parameter.id << " knob |";
        }
    // The alignment row needs one cell per header cell, so a curved knob adds a second cell here,
    // as it did in the header.
    md << "\n|---:|";
    for (const auto& parameter : QVT::Parameters::table)
        if (!parameter.isChoice())
            md << (parameter.knobHasCurve() ? "---:|---:|" : "---:|");
    md << "\n";
    // Eleven rows, from 0 % to 100 %. Knob columns map the turn through valueAtKnobPosition before
    // formatting it.
    for (int tenth = 0; tenth <= 10; ++tenth)
    {
        const auto v = (float)tenth / 10.0f;
        md << "| " << tenth * 10 << " % |";
        for (const auto& parameter : QVT::Parameters::table)
            if (!parameter.isChoice())
            {
                md << " " << juce::String (QVT::Parameters::valueToText (parameter, v)) << " |";
                if (parameter.knobHasCurve())
                    md << " "
                       << juce::String (QVT::Parameters::valueToText (
                              parameter, QVT::Parameters::valueAtKnobPosition (parameter, v)))
                       << " |";
            }
        md << "\n";
    }
    md << "\n: What the controls show along the host's parameter value (0 to 1), which is also how far "
          "their knobs are turned, but for the knobs that turn by a curve of their own: their column "
          "\"knob\" shows them along the turn.\n";

    const auto file = folder.getChildFile ("controls.md");
    if (!file.replaceWithText (md, false, false, "\n"))
        return "cannot write " + file.getFullPathName();
    // An empty string means both files were written.
    return {};
}

} // namespace nimbrel::manual
