#pragma once

#include <juce_graphics/juce_graphics.h>

namespace QVT
{
/** Decodes embedded artwork by resource name ("KnobBig_png"). A name that is not embedded gives a
    null image, which every widget treats as "draw nothing". Message thread; decoded images are
    shared through JUCE's image cache.
*/
struct ArtworkLoader
{
    /** An image of the product's own artwork. */
    static juce::Image loadPluginImage (const juce::String& resourceName);
    /** An image of the artwork shared by the maker's products (footer buttons). */
    static juce::Image loadCommonImage (const juce::String& resourceName);
    /** Decodes an image from bytes, or a null image when there are none. */
    static juce::Image decode (const void* data, int size);
};

} // namespace QVT
