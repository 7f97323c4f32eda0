#pragma once

#include <juce_graphics/juce_graphics.h>

namespace QVT::Artwork
{
/** The big knob: a fluted black body on a gunmetal skirt with a white pointer line, and a spun
    aluminium cap. The light stays fixed at the top left while the knob turns, so only the pointer
    and the flutes move from frame to frame. Transparent around the knob's shadow. */
class KnobPainter
{
public:
    /** One frame (230 x 230 pixels) with the pointer at a position 0..1 of its travel. */
    juce::Image renderFrame (float position) const;

    /** The film strip: 101 frames from the minimum to the maximum, stacked top to bottom. */
    juce::Image renderStrip() const;

    /** The application icon: the knob at the middle of its travel, filling a transparent square
        of `size` pixels. */
    juce::Image renderIcon (int size) const;
};

} // namespace QVT::Artwork
