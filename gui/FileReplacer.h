#pragma once

#include <juce_core/juce_core.h>

namespace QVT
{
/** Replaces a file's content in one step: the bytes go to a hidden file beside the target, which
    is moved over the target only once every byte is on disk. A failed write leaves the old file
    as it was. Message thread (any thread that may block on file I/O).
*/
struct FileReplacer
{
    /** True when the target now holds exactly these bytes. */
    [[nodiscard]] static bool replace (const juce::File& target, const void* data, size_t numBytes);
    [[nodiscard]] static bool replace (const juce::File& target, const juce::String& utf8Text);
};

} // namespace QVT
