/*
 * Paints the power lamp in logical units scaled by pixelScale, as layers from the bottom up: a
 * chrome bezel, a dark rim, the jewel's glow, twelve facets, an octagonal table, a reflection and
 * an outline. The lit flag only changes colours and strengths, so both frames share one shape.
 * renderStrip puts the unlit frame on top and the lit one below, the order ContactSheet relies on
 * when it picks frame 1 for power on.
 */
#include "LampPainter.h"

#include "PanelLayout.h"

namespace QVT::Artwork
{
juce::Image LampPainter::renderFrame (bool lit) const
{
    using namespace Layout;
    auto size = (int)(lampSize * pixelScale);
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (pixelScale));

    auto c = juce::Point<float> (lampSize * 0.5f, lampSize * 0.5f);
    auto bezel = juce::Rectangle<float> (24.0f, 24.0f).withCentre (c);
    // A linear gradient from top left to bottom right, with a middle stop added below, gives the
    // bezel three tones.
    juce::ColourGradient chrome (juce::Colour (0xfffafaf8), bezel.getX(), bezel.getY(), juce::Colour (0xff3e4043),
                                 bezel.getRight(), bezel.getBottom(), false);
    chrome.addColour (0.5, juce::Colour (0xff9c9ea1));
    g.setGradientFill (chrome);
    g.fillEllipse (bezel);

    auto jewel = juce::Rectangle<float> (19.0f, 19.0f).withCentre (c);
    g.setColour (juce::Colour (0xff120403));
    // Slightly larger than the jewel, so a thin dark rim shows between the jewel and the bezel.
    g.fillEllipse (jewel.expanded (0.6f));

    auto deep = lit ? juce::Colour (0xffd8200f) : juce::Colour (0xff3a0806);
    auto core = lit ? juce::Colour (0xfffff0c8) : juce::Colour (0xff6e1710);
    auto mid = lit ? juce::Colour (0xffff5a2a) : juce::Colour (0xff521009);
    // Radial gradient from just below the centre out to the jewel's edge, 9.5 units away.
    juce::ColourGradient glow (core, c.x, c.y + 0.5f, deep, jewel.getRight(), c.y, true);
    // When lit, the middle colour sits nearer the core, so the bright glow reaches further out.
    glow.addColour (lit ? 0.35 : 0.5, mid);
    g.setGradientFill (glow);
    g.fillEllipse (jewel);

    // Facets: alternate wedges a little lighter and darker, as cut glass breaks up the light.
    constexpr int facets = 12;
    for (int i = 0; i < facets; ++i)
    {
        auto a0 = juce::MathConstants<float>::twoPi * (float)i / facets;
        auto a1 = juce::MathConstants<float>::twoPi * (float)(i + 1) / facets;
        juce::Path p;
        // Each facet is a triangle from radius 3.2 at its middle angle out to the rim at both of
        // its edges.
        p.startNewSubPath (c.getPointOnCircumference (3.2f, (a0 + a1) * 0.5f));
        p.lineTo (c.getPointOnCircumference (9.5f, a0));
        p.lineTo (c.getPointOnCircumference (9.5f, a1));
        p.closeSubPath();
        // Even facets lighten and odd ones darken; the unlit lamp gets the stronger contrast.
        g.setColour ((i % 2 == 0 ? juce::Colours::white : juce::Colours::black).withAlpha (lit ? 0.10f : 0.16f));
        g.fillPath (p);
    }
    juce::Path table;
    for (int i = 0; i < 8; ++i)
    {
        auto point = c.getPointOnCircumference (3.6f, juce::MathConstants<float>::twoPi * (float)i / 8.0f);
        i == 0 ? table.startNewSubPath (point) : table.lineTo (point);
    }
    table.closeSubPath();
    g.setColour ((lit ? juce::Colour (0xfffff6dc) : juce::Colour (0xff8a2a1e)).withAlpha (0.55f));
    g.fillPath (table);

    // Reflection of the room light on the dome.
    juce::ColourGradient highlight (juce::Colours::white.withAlpha (lit ? 0.75f : 0.55f), c.x - 4.0f, c.y - 5.0f,
                                    juce::Colours::transparentWhite, c.x - 1.0f, c.y - 1.0f, true);
    g.setGradientFill (highlight);
    g.fillEllipse (juce::Rectangle<float> (8.0f, 5.5f).withCentre ({c.x - 3.5f, c.y - 4.5f}));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (jewel, 0.6f);
    return image;
}

juce::Image LampPainter::renderStrip() const
{
    auto size = (int)(Layout::lampSize * Layout::pixelScale);
    juce::Image strip (juce::Image::ARGB, size, 2 * size, true, juce::SoftwareImageType());
    juce::Graphics g (strip);
    g.drawImageAt (renderFrame (false), 0, 0);
    g.drawImageAt (renderFrame (true), 0, size);
    return strip;
}

} // namespace QVT::Artwork
