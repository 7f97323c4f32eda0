#pragma once

#include "Program.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace QVT::PresetFile
{
/** Reads the preset listings that the editor's "Export Preset..." writes:

        Preset for NIMBREL
        (empty line)
        <parameter ID>: <value>                     each parameter at most once, in any order
        <parameter ID>: <index> <choice name>       the name may follow a choice's index

    A continuous parameter's value is its normalised value, 0 to 1; a choice's is its index. Lines
    end in CR LF or LF; empty lines are skipped. Listings are read forward: a parameter the
    listing lacks (one added since it was written) gets its default, and a line naming a
    parameter this version does not have is passed over. Anything else is refused with the reason:
    a file that is not text, is larger than maxBytes, belongs to another product, is cut short,
    names a parameter twice or none at all, or holds a value out of its range.

    No display, no processor: any thread, and the fuzzer reads through it as the editor does.
*/

/** Larger than any listing this product writes by far; larger files are refused unread. */
inline constexpr std::size_t maxBytes = 4096;

/** A listing read: the program to apply (it sets every parameter; named after the file), or the
    reason it cannot be applied, one line. */
struct Reading
{
    std::optional<Program> program;
    juce::String error;
};

/** Reads a listing from memory. */
[[nodiscard]] Reading read (const void* data, std::size_t size, const juce::String& name = {});

/** Reads a listing from a file, refusing a missing, unreadable or oversized file first. */
[[nodiscard]] Reading readFile (const juce::File& file);

/** A value as a listing holds it: the shortest decimal text ("0.1", "4", "0.33333334") that reads
    back as exactly the same float, whatever the locale. */
[[nodiscard]] juce::String formatValue (float value);

} // namespace QVT::PresetFile
