#pragma once

#include <juce_graphics/juce_graphics.h>

namespace QVT::Artwork
{
/** Every image the editor embeds, at pixel size. */
struct ArtworkSet
{
    juce::Image about, background, backgroundOff, knob, power, needle, banner, settings;
};

} // namespace QVT::Artwork
