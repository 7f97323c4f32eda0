/*
 * Turns embedded resource bytes into images. Both loaders look the name up in their own resource
 * table and pass the bytes to decode.
 */
#include "ArtworkLoader.h"

#include <CommonBinaryData.h>
#include <PluginBinaryData.h>

namespace QVT
{
juce::Image ArtworkLoader::decode (const void* data, int size)
{
    // A name the table lacks leaves size at 0, so it yields a null image without reaching the
    // cache.
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image ArtworkLoader::loadPluginImage (const juce::String& resourceName)
{
    int size = 0;
    const auto* data = PluginBinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    return decode (data, size);
}

juce::Image ArtworkLoader::loadCommonImage (const juce::String& resourceName)
{
    int size = 0;
    const auto* data = CommonBinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    return decode (data, size);
}

} // namespace QVT
