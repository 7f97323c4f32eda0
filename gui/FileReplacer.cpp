#include "FileReplacer.h"

namespace QVT
{
bool FileReplacer::replace (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk())
            return false;

        if (numBytes > 0 && !out.write (data, numBytes))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // A short write (a full disk, a size limit) is not always reported by the stream: check the
    // size on disk before the move.
    if (temporary.getFile().getSize() != (juce::int64)numBytes)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

bool FileReplacer::replace (const juce::File& target, const juce::String& utf8Text)
{
    return replace (target, utf8Text.toRawUTF8(), utf8Text.getNumBytesAsUTF8());
}

} // namespace QVT
