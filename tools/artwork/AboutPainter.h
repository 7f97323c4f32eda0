#pragma once

#include "Lettering.h"

#include <juce_graphics/juce_graphics.h>

namespace QVT::Artwork
{
/** The about picture: the product and maker names, a drawing of a reverb plate hung in its frame,
    and the font credit. The top right corner stays plain dark for the version label. */
class AboutPainter
{
public:
    explicit AboutPainter (const Lettering& lettering);

    /** The picture at pixel size (2560 x 470), opaque. */
    juce::Image render() const;

    /** The corner kept free for the version label, in logical pixels. */
    static juce::Rectangle<int> versionLabelArea();

private:
    void paintPlate (juce::Graphics& g, juce::Rectangle<float> frame) const;

    const Lettering& lettering;
};

} // namespace QVT::Artwork
