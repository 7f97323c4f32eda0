#pragma once

#include "KnobScales.h"
#include "Lettering.h"

#include <juce_graphics/juce_graphics.h>

namespace QVT::Artwork
{
/** The front panel: a 2U brushed-aluminium rack face with the knob legends and scales, the lamp
    socket, the product name and the VU meter window. Lit and unlit panels differ only inside
    the meter window. */
class PanelPainter
{
public:
    explicit PanelPainter (const Lettering& lettering);

    /** The panel at pixel size (twice the logical size), opaque. */
    juce::Image render (bool meterLit) const;

private:
    void paintFace (juce::Graphics& g) const;
    void paintRackEars (juce::Graphics& g) const;
    void paintCentreSection (juce::Graphics& g) const;
    void paintKnobScale (juce::Graphics& g, const KnobScale& scale, juce::Rectangle<int> well) const;
    void paintMeterFace (juce::Graphics& g, bool lit) const;

    const Lettering& lettering;
    std::vector<KnobScale> scales;
};

} // namespace QVT::Artwork
