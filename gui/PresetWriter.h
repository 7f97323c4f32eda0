#pragma once

#include <juce_core/juce_core.h>

namespace QVT
{
class BaseEditor;

/** Writes the positions of an editor's knobs and toggles as a readable preset listing:

        Preset for NIMBREL
        (empty line)
        <parameter ID>: <knob value>             one per knob, in the order they were added
        <parameter ID>: <0 or 1> <choice name>   one per toggle

    UTF-8 without byte-order mark, every line ending in CR LF. The file is never read back.
    Message thread.
*/
struct PresetWriter
{
    /** The whole listing for the editor's current control positions. */
    static juce::String createText (const BaseEditor& editor);

    /** Replaces the file's content with the listing in one step; a failed write leaves the old
        file whole. True on success. */
    [[nodiscard]] static bool write (const BaseEditor& editor, const juce::File& file);
};

} // namespace QVT
