/*
 * Paints the big knob one frame at a time, working in logical units scaled by pixelScale. Layers
 * go from the bottom up: the skirt's shadow and sectors lit by their angle to a fixed light,
 * engraved ticks and the pointer line turned by the knob's rotation, the fluted body, the domed
 * top, and the cap with its two reflections. spinGrain then works on the pixels, and the index
 * line is drawn afterwards so the grain leaves it sharp. renderStrip stacks every frame and
 * renderIcon scales the middle frame into a square.
 */
#include "KnobPainter.h"

#include "PanelLayout.h"
#include "Surfaces.h"

#include <cmath>

namespace QVT::Artwork
{
namespace
{
constexpr float skirtRadius = 45.0f;
constexpr float bodyRadius = 36.5f;
constexpr float faceRadius = 31.0f;
constexpr float capRadius = 21.0f;
constexpr int flutes = 32;

// Direction the light comes from, as an angle clockwise from twelve o'clock.
const float lightAngle = -juce::MathConstants<float>::pi * 0.25f;

// How much a surface facing outwards at an angle catches the light: 0..1.
float litness (float angle)
{
    // 1 when the surface faces the light, 0 when it faces straight away, 0.5 across it.
    return 0.5f + 0.5f * std::cos (angle - lightAngle);
}

juce::Colour grey (float level, float alpha = 1.0f)
{
    // Clamped to 0..255; for example level 0.5 gives 128.
    auto v = (juce::uint8)juce::jlimit (0, 255, juce::roundToInt (level * 255.0f));
    return juce::Colour (v, v, v, alpha);
}

juce::Path wedge (juce::Point<float> c, float r0, float r1, float a0, float a1)
{
    juce::Path p;
    // Outer arc from a0 to a1, then the inner arc back from a1 to a0 on the same sub-path, closing
    // an annular sector; with r0 of zero the shape becomes a pie slice instead.
    p.addCentredArc (c.x, c.y, r1, r1, 0.0f, a0, a1, true);
    if (r0 > 0.0f)
        p.addCentredArc (c.x, c.y, r0, r0, 0.0f, a1, a0, false);
    else
        p.lineTo (c);
    p.closeSubPath();
    return p;
}
} // namespace

juce::Image KnobPainter::renderFrame (float position) const
{
    using namespace Layout;
    auto size = (int)(knobSize * pixelScale);
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    // The centre is in logical units, because the transform below does the scaling.
    auto c = juce::Point<float> (knobSize * 0.5f, knobSize * 0.5f);
    auto rotation = knobAngle (position);
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;

    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (pixelScale));

        juce::Path skirt;
        skirt.addEllipse (juce::Rectangle<float> (2 * skirtRadius, 2 * skirtRadius).withCentre (c));
        Surfaces::castShadow (g, skirt, {2.5f, 4.0f}, 4.5f, 0.6f);

        // Skirt: a shallow cone, each sector lit by how it faces the light.
        constexpr int sectors = 180;
        for (int i = 0; i < sectors; ++i)
        {
            auto a0 = twoPi * (float)i / sectors;
            // The 0.01 radian overlap closes hairline gaps that antialiasing would leave between
            // neighbouring sectors.
            auto a1 = twoPi * (float)(i + 1) / sectors + 0.01f;
            // Squaring the litness narrows the highlight: the sector facing the light gets 0.58,
            // the opposite one 0.16.
            g.setColour (grey (0.16f + 0.42f * std::pow (litness (a0), 2.0f)));
            // The inner edge runs 1 unit under the body so no gap shows between them.
            g.fillPath (wedge (c, bodyRadius - 1.0f, skirtRadius, a0, a1));
        }
        g.setColour (grey (0.05f, 0.8f));
        g.drawEllipse (juce::Rectangle<float> (2 * skirtRadius, 2 * skirtRadius).withCentre (c), 0.6f);

        // Skirt markings: fine engraved ticks that turn with the knob, and the pointer line.
        for (int i = 0; i < 60; ++i)
        {
            // Sixty ticks, one every 6 degrees, offset by the rotation so they turn with the knob.
            auto a = rotation + twoPi * (float)i / 60.0f;
            g.setColour (grey (0.02f, 0.35f));
            g.drawLine (juce::Line<float> (c.getPointOnCircumference (skirtRadius - 3.0f, a),
                                           c.getPointOnCircumference (skirtRadius - 0.8f, a)),
                        0.35f);
        }
        // A wider dark line under the white one outlines the pointer against the skirt.
        g.setColour (grey (0.0f, 0.5f));
        g.drawLine (juce::Line<float> (c.getPointOnCircumference (bodyRadius + 0.5f, rotation),
                                       c.getPointOnCircumference (skirtRadius - 0.2f, rotation))
                        .withShortenedStart (0.0f),
                    3.2f);
        g.setColour (grey (0.97f));
        g.drawLine (juce::Line<float> (c.getPointOnCircumference (bodyRadius + 0.8f, rotation),
                                       c.getPointOnCircumference (skirtRadius - 1.2f, rotation)),
                    2.0f);

        // Body: a black cylinder whose flutes catch the light on their lit flanks.
        juce::Path body;
        body.addEllipse (juce::Rectangle<float> (2 * bodyRadius, 2 * bodyRadius).withCentre (c));
        Surfaces::castShadow (g, body, {1.2f, 2.0f}, 2.0f, 0.55f);
        g.setColour (grey (0.07f));
        g.fillPath (body);
        for (int i = 0; i < flutes; ++i)
        {
            // Each flute is split at its middle into two half wedges, and each half is shaded by
            // how the flute faces the light times how its flank does.
            auto mid = rotation + twoPi * ((float)i + 0.5f) / flutes;
            auto half = twoPi / flutes * 0.5f;
            // Flank directions are the flute's direction turned a quarter turn either way, so one
            // half of each flute comes out bright and the other dark.
            auto flankA = litness (mid - half * 0.5f - juce::MathConstants<float>::halfPi);
            auto flankB = litness (mid + half * 0.5f + juce::MathConstants<float>::halfPi);
            auto face = litness (mid);
            g.setColour (grey (0.05f + 0.22f * face * flankA));
            g.fillPath (wedge (c, faceRadius, bodyRadius, mid - half, mid));
            g.setColour (grey (0.05f + 0.22f * face * flankB));
            g.fillPath (wedge (c, faceRadius, bodyRadius, mid, mid + half));
            g.setColour (grey (0.0f, 0.6f));
            // A dark line marks the boundary where one flute meets the next.
            g.drawLine (juce::Line<float> (c.getPointOnCircumference (faceRadius, mid + half),
                                           c.getPointOnCircumference (bodyRadius, mid + half)),
                        0.4f);
        }

        // Top face: slightly domed, catching a soft highlight at the top left.
        auto top = juce::Rectangle<float> (2 * faceRadius, 2 * faceRadius).withCentre (c);
        // A radial gradient centred up and left of the middle puts the dome's bright spot toward
        // the light.
        juce::ColourGradient dome (grey (0.30f), c.x - 14.0f, c.y - 16.0f, grey (0.06f), c.x + 20.0f, c.y + 24.0f,
                                   true);
        g.setGradientFill (dome);
        g.fillEllipse (top);
        g.setColour (grey (0.5f, 0.5f));
        g.drawEllipse (top.reduced (0.4f), 0.5f);

        // Cap: spun aluminium with its two broad reflections opposite each other.
        auto cap = juce::Rectangle<float> (2 * capRadius, 2 * capRadius).withCentre (c);
        juce::Path capPath;
        capPath.addEllipse (cap);
        Surfaces::castShadow (g, capPath, {0.6f, 1.0f}, 1.2f, 0.6f);
        constexpr int capSectors = 120;
        for (int i = 0; i < capSectors; ++i)
        {
            auto a0 = twoPi * (float)i / capSectors;
            auto a1 = twoPi * (float)(i + 1) / capSectors + 0.01f;
            // Doubling the angle gives two peaks, one facing the light and one opposite; cubing
            // narrows them. Shades run from 0.55 up to 0.93.
            auto reflect = std::pow (0.5f + 0.5f * std::cos (2.0f * (a0 - lightAngle)), 3.0f);
            g.setColour (grey (0.55f + 0.38f * reflect));
            g.fillPath (wedge (c, 0.0f, capRadius, a0, a1));
        }
        g.setColour (grey (0.25f, 0.9f));
        g.drawEllipse (cap.reduced (0.3f), 0.6f);
        g.setColour (grey (1.0f, 0.5f));
        g.drawEllipse (cap.reduced (1.0f), 0.4f);
    }

    // Runs on the finished pixels, so centre and radius are converted to pixels; the 2 pixel inset
    // keeps it off the cap's rim lines.
    Surfaces::spinGrain (image, c * pixelScale, capRadius * pixelScale - 2.0f, 12.0f, 7);

    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        // Engraved index line across the cap.
        auto from = c.getPointOnCircumference (4.0f, rotation);
        auto to = c.getPointOnCircumference (capRadius - 2.5f, rotation);
        g.setColour (grey (1.0f, 0.6f));
        // A light line under a narrower dark one makes the index read as engraved with a lit edge.
        g.drawLine (juce::Line<float> (from, to).withShortenedStart (0.0f), 1.9f);
        g.setColour (grey (0.08f));
        g.drawLine (juce::Line<float> (from, to), 1.3f);
    }
    return image;
}

juce::Image KnobPainter::renderStrip() const
{
    using namespace Layout;
    auto frameSize = (int)(knobSize * pixelScale);
    juce::Image strip (juce::Image::ARGB, frameSize, frameSize * knobFrames, true, juce::SoftwareImageType());
    juce::Graphics g (strip);
    for (int i = 0; i < knobFrames; ++i)
        g.drawImageAt (renderFrame ((float)i / (float)(knobFrames - 1)), 0, i * frameSize);
    return strip;
}

juce::Image KnobPainter::renderIcon (int size) const
{
    juce::Image icon (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (icon);
    // High resampling quality because the full-size frame is usually scaled to a different size
    // here.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageWithin (renderFrame (0.5f), 0, 0, size, size, juce::RectanglePlacement::centred);
    return icon;
}

} // namespace QVT::Artwork
