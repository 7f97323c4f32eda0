/*
 * Deterministic texture and relief helpers shared by the painters. A hashed lattice noise is the
 * only source of variation; smoothed along one axis it makes brushed or spun grain written
 * straight into image pixels. bevel, castShadow and screwHead instead draw through a Graphics
 * context, in whatever units its transform sets.
 */
#include "Surfaces.h"

#include <cmath>

namespace QVT::Artwork::Surfaces
{
float latticeNoise (int x, int y, int seed)
{
    // Each coordinate is scaled by its own constant and the results mixed by xor-shifts; unsigned
    // arithmetic wraps, so negative coordinates and overflow stay well defined.
    auto h = (juce::uint32)x * 0x8da6b343u ^ (juce::uint32)y * 0xd8163841u ^ (juce::uint32)seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 24 bits over 2^24 give a value in [0, 1) exactly, as 24 bits fit a float's mantissa.
    return (float)(h & 0xffffffu) / (float)0x1000000;
}

namespace
{
float smoothNoise1D (float x, int row, int seed)
{
    auto i = (int)std::floor (x);
    auto f = x - (float)i;
    // Smoothstep: at x = 2.25, f becomes 0.15625, giving 84 % of lattice point 2 and 16 % of point
    // 3, with zero slope at each lattice point.
    f = f * f * (3.0f - 2.0f * f);
    return juce::jmap (f, latticeNoise (i, row, seed), latticeNoise (i + 1, row, seed));
}

juce::uint8 shade (juce::uint8 channel, float delta)
{
    // Rounds and clamps, so large deltas saturate at 0 or 255 rather than wrap.
    return (juce::uint8)juce::jlimit (0, 255, juce::roundToInt ((float)channel + delta));
}

void shadePixel (juce::Image::BitmapData& bits, int x, int y, float delta)
{
    auto c = bits.getPixelColour (x, y);
    bits.setPixelColour (x, y,
                         juce::Colour (shade (c.getRed(), delta), shade (c.getGreen(), delta),
                                       shade (c.getBlue(), delta), c.getAlpha()));
}
} // namespace

void brushGrain (juce::Image& image, juce::Rectangle<int> pixelArea, float strength, int seed)
{
    auto area = pixelArea.getIntersection (image.getBounds());
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // rowLevel in [-0.5, 0.5) sets the row's streak; rowOffset shifts where the row samples
        // its drift, so neighbouring rows do not drift in step.
        auto rowLevel = latticeNoise (0, y, seed) - 0.5f;
        auto rowOffset = latticeNoise (1, y, seed) * 50.0f;
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // One lattice cell per 140 pixels gives the slow drift; seed + 1 keeps it apart from
            // the row values.
            auto drift = smoothNoise1D ((float)x / 140.0f + rowOffset, y, seed + 1) - 0.5f;
            // Brighter rows drift more; delta stays between -0.325 and 0.6 times strength, so
            // strength 16 moves a channel by about -5 to +10 levels.
            auto delta = strength * (0.65f * rowLevel + 0.55f * drift * (0.5f + rowLevel));
            shadePixel (bits, x, y, delta);
        }
    }
}

void spinGrain (juce::Image& image, juce::Point<float> centre, float radius, float strength, int seed)
{
    auto area = juce::Rectangle<float> (centre.x - radius, centre.y - radius, 2 * radius, 2 * radius)
                    .getSmallestIntegerContainer()
                    .getIntersection (image.getBounds());
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            auto r = std::hypot ((float)x + 0.5f - centre.x, (float)y + 0.5f - centre.y);
            // Only pixels whose centre lies inside the radius and that have some alpha are shaded;
            // shadePixel keeps their alpha.
            if (r >= radius || bits.getPixelColour (x, y).getAlpha() == 0)
                continue;
            // Row 0 serves every pixel, so the shade depends on distance alone and forms rings;
            // one lattice cell spans about 2.2 pixels of radius.
            auto ring = smoothNoise1D (r * 0.45f, 0, seed) - 0.5f;
            shadePixel (bits, x, y, strength * ring);
        }
}

void bevel (juce::Graphics& g, juce::Rectangle<float> area, float corner, float width, bool recessed, float strength)
{
    auto dark = juce::Colours::black.withAlpha (0.55f * strength);
    auto light = juce::Colours::white.withAlpha (0.45f * strength);
    auto top = recessed ? dark : light;
    auto bottom = recessed ? light : dark;

    juce::Path ring;
    ring.addRoundedRectangle (area, corner);
    // The gradient's end moves right by 0.3 of the height, so the change from top to bottom colour
    // tilts toward the lower right.
    juce::ColourGradient grad (top, area.getX(), area.getY(), bottom, area.getX() + area.getHeight() * 0.3f,
                               area.getBottom(), false);
    g.setGradientFill (grad);
    g.strokePath (ring, juce::PathStrokeType (width));
}

void castShadow (juce::Graphics& g, const juce::Path& shape, juce::Point<float> offset, float softness, float opacity)
{
    // Stacked, slightly grown copies approximate a blur without any randomness.
    constexpr int layers = 8;
    // Largest copy first, each at opacity / 8; where all eight overlap, an opacity of 0.5 builds
    // to about 0.40, and the edge fades as fewer copies cover it.
    for (int i = layers; i >= 1; --i)
    {
        auto grow = softness * (float)i / (float)layers;
        juce::Path p (shape);
        auto b = p.getBounds();
        // jmax (1, ...) avoids dividing by zero for a shape with no width or height.
        auto sx = (b.getWidth() + 2 * grow) / juce::jmax (1.0f, b.getWidth());
        auto sy = (b.getHeight() + 2 * grow) / juce::jmax (1.0f, b.getHeight());
        p.applyTransform (
            juce::AffineTransform::scale (sx, sy, b.getCentreX(), b.getCentreY()).translated (offset.x, offset.y));
        g.setColour (juce::Colours::black.withAlpha (opacity / (float)layers));
        g.fillPath (p);
    }
}

void screwHead (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    auto disc = juce::Rectangle<float> (2 * radius, 2 * radius).withCentre (centre);
    juce::Path outline;
    outline.addEllipse (disc);
    castShadow (g, outline, {0.6f, 0.9f}, 1.2f, 0.5f);

    juce::ColourGradient metal (juce::Colour (0xffe9e9e6), disc.getX(), disc.getY(), juce::Colour (0xff6c6d6e),
                                disc.getRight(), disc.getBottom(), false);
    metal.addColour (0.5, juce::Colour (0xffb4b5b4));
    g.setGradientFill (metal);
    g.fillEllipse (disc);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (disc, 0.4f);

    auto slot = [&] (float angle)
    {
        juce::Path p;
        p.addRoundedRectangle (-radius * 0.7f, -radius * 0.13f, radius * 1.4f, radius * 0.26f, radius * 0.1f);
        auto t = juce::AffineTransform::rotation (angle).translated (centre);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        // The light copy, shifted down and right and drawn first, shows as a lit lower edge of the
        // dark slot.
        g.fillPath (p, t.translated (0.25f, 0.3f));
        g.setColour (juce::Colour (0xff2a2b2c));
        g.fillPath (p, t);
    };
    slot (slotAngle);
    slot (slotAngle + juce::MathConstants<float>::halfPi);
}

} // namespace QVT::Artwork::Surfaces
