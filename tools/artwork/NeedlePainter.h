#pragma once

#include <juce_graphics/juce_graphics.h>

namespace QVT::Artwork
{
/** The meter needle on a transparent ground, with its faint shadow on the face and the dome that
    hides its pivot. Frame 0 rests at the left end of the scale, frame 50 stands upright, frame 100
    at the right end. */
class NeedlePainter
{
public:
    /** One frame (550 x 172 pixels) at a travel of 0..1. */
    juce::Image renderFrame (float travel) const;

    /** The film strip of 101 frames, stacked top to bottom. */
    juce::Image renderStrip() const;
};

} // namespace QVT::Artwork
