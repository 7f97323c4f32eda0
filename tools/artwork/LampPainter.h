#pragma once

#include <juce_graphics/juce_graphics.h>

namespace QVT::Artwork
{
/** The power lamp: a faceted red jewel in a thin chrome bezel, dark or glowing. */
class LampPainter
{
public:
    /** One frame (50 x 50 pixels), transparent outside the bezel. */
    juce::Image renderFrame (bool lit) const;

    /** Two frames: the unlit lamp first, then the lit one. */
    juce::Image renderStrip() const;
};

} // namespace QVT::Artwork
