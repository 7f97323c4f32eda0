/*
 * A fuzz target for preset files. It feeds arbitrary bytes to PresetFile::read and checks the
 * outcome. A refusal must carry a one-line reason. An accepted file must set every parameter, with
 * values in 0..1 and choices on their steps. The target then builds the listing the editor would
 * write for the accepted values and reads it back. Each value must come back bit for bit.
 */
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "ParameterTable.h"
#include "PresetFile.h"

#include <cmath>

namespace nimbrel::fuzz
{
namespace
{
/** The listing the editor writes for these values, knob lines then the toggle's, CR LF ends. */
juce::String listing (const QVT::Program& program)
{
    // The header line and a blank line come first, each ended by CR LF like every later line.
    juce::String text = "Preset for NIMBREL\r\n\r\n";
    for (const auto& parameter : QVT::Parameters::table)
    {
        const auto value = program.values[(size_t)parameter.index];
        text << parameter.id << ": ";
        if (parameter.isChoice())
        {
            // Maps a choice value to its index. With numChoices 3 and value 0.5, lround(0.5 * 2)
            // gives 1, so the line reads "1 <choices[1]>". The checks in presetFile keep value on
            // a step in 0..1 before this runs, so the index stays in range.
            const auto index = (int)std::lround (value * (float)(parameter.numChoices - 1));
            text << index << " " << parameter.choices[(size_t)index];
        }
        else
            text << QVT::PresetFile::formatValue (value);
        text << "\r\n";
    }
    return text;
}
} // namespace

int presetFile (const std::uint8_t* data, std::size_t size)
{
    const auto reading = QVT::PresetFile::read (data, size);
    // Exactly one of the two is present: a parsed program, or a non-empty error.
    NIMBREL_FUZZ_CHECK (reading.program.has_value() == reading.error.isEmpty(), "a program or a reason, not both");
    if (!reading.program)
    {
        NIMBREL_FUZZ_CHECK (!reading.error.containsAnyOf ("\r\n") && reading.error.length() <= 160,
                            "the reason is one short line");
        return 0;
    }

    const auto& program = *reading.program;
    NIMBREL_FUZZ_CHECK (program.sets.all(), "a file sets every parameter");
    for (const auto& parameter : QVT::Parameters::table)
    {
        const auto value = program.values[(size_t)parameter.index];
        // signbit rejects -0.0. It compares equal to 0.0 but is a different bit pattern, which
        // would break the exact read-back check below.
        NIMBREL_FUZZ_CHECK (value >= 0.0f && value <= 1.0f && !std::signbit (value), "values lie in 0..1");
        if (parameter.isChoice())
        {
            const auto steps = (float)(parameter.numChoices - 1);
            // A value must sit exactly on a step. With 3 choices, steps is 2: 0.5 passes because
            // round(1) / 2 = 0.5, while 0.3 fails because round(0.6) / 2 = 0.5.
            NIMBREL_FUZZ_CHECK (std::round (value * steps) / steps == value, "a choice is one of its steps");
        }
    }

    // What the editor would write for these values reads back as the same values, bit for bit.
    const auto text = listing (program).toStdString();
    const auto again = QVT::PresetFile::read (text.data(), text.size());
    NIMBREL_FUZZ_CHECK (again.program.has_value(), "a written listing reads back");
    // Uses float ==, so any rounding drift in formatValue or in the parser fails here.
    for (int i = 0; i < QVT::Parameters::count; ++i)
        NIMBREL_FUZZ_CHECK (again.program->values[(size_t)i] == program.values[(size_t)i],
                            "a written value reads back exactly");
    return 0;
}

} // namespace nimbrel::fuzz
