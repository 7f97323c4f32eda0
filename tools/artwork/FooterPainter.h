#pragma once

#include "Lettering.h"

#include <juce_graphics/juce_graphics.h>

namespace QVT::Artwork
{
/** The footer's two buttons, each a strip of two frames (normal, then pressed): the maker's name
    as a white banner, glowing while pressed, and a cog on an orange disc. */
class FooterPainter
{
public:
    explicit FooterPainter (const Lettering& lettering);

    /** 342 x 108 pixels: two frames of 342 x 54, transparent ground. */
    juce::Image renderBanner() const;

    /** 46 x 108 pixels: two frames of 46 x 54, transparent ground. */
    juce::Image renderSettings() const;

private:
    void paintBanner (juce::Graphics& g, bool pressed) const;
    void paintSettings (juce::Graphics& g, bool pressed) const;

    const Lettering& lettering;
};

} // namespace QVT::Artwork
