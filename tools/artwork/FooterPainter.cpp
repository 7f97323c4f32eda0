/*
 * Paints the footer's two buttons as strips of two stacked frames, normal above pressed.
 * twoFrameStrip makes a transparent image twice a frame's pixel height; for each frame it clips to
 * that half, scales logical units up by pixelScale, shifts down by a frame, and calls the painter
 * with pressed true only on the second. paintBanner lays out the maker's name through Lettering
 * and adds a halo when pressed; paintSettings draws a cog over an orange disc, shifted down and
 * darker when pressed.
 */
#include "FooterPainter.h"

#include "PanelLayout.h"

namespace QVT::Artwork
{
namespace
{
// Draws two frames of a logical size one above the other into a strip at pixel scale.
template <typename PaintFrame>
juce::Image twoFrameStrip (int logicalWidth, int logicalHeight, PaintFrame&& paintFrame)
{
    using namespace Layout;
    // Sizes are cut down to whole pixels, and the frame offset uses the same h.
    auto w = (int)(logicalWidth * pixelScale);
    auto h = (int)(logicalHeight * pixelScale);
    juce::Image strip (juce::Image::ARGB, w, 2 * h, true, juce::SoftwareImageType());
    for (int frame = 0; frame < 2; ++frame)
    {
        // A fresh context per frame, so the first frame's clip and transform never reach the
        // second.
        juce::Graphics g (strip);
        g.reduceClipRegion (0, frame * h, w, h);
        // The shift comes after the scale, so it is in pixels and matches the clip's frame * h.
        g.addTransform (juce::AffineTransform::scale (pixelScale).translated (0.0f, (float)(frame * h)));
        paintFrame (g, frame == 1);
    }
    return strip;
}
} // namespace

FooterPainter::FooterPainter (const Lettering& l) : lettering (l) {}

juce::Image FooterPainter::renderBanner() const
{
    return twoFrameStrip (Layout::bannerWidth, Layout::bannerHeight,
                          [this] (juce::Graphics& g, bool pressed) { paintBanner (g, pressed); });
}

juce::Image FooterPainter::renderSettings() const
{
    return twoFrameStrip (Layout::settingsWidth, Layout::settingsHeight,
                          [this] (juce::Graphics& g, bool pressed) { paintSettings (g, pressed); });
}

void FooterPainter::paintBanner (juce::Graphics& g, bool pressed) const
{
    const juce::String name ("Quorvath");
    constexpr float capHeight = 11.0f;
    constexpr float tracking = 0.06f;
    auto width = lettering.inkWidth (name, capHeight, tracking);
    // Centring the ink at 8 + width / 2 makes the text start 8 units from the left edge, halfway
    // down.
    auto centre = juce::Point<float> (8.0f + width * 0.5f, Layout::bannerHeight * 0.5f);
    auto text = lettering.centredText (name, centre, capHeight, tracking);

    if (pressed)
    {
        // A soft halo: the outline stroked ever wider and fainter.
        for (int i = 6; i >= 1; --i)
        {
            g.setColour (juce::Colour (0xffffe2b0).withAlpha (0.07f));
            g.strokePath (text, juce::PathStrokeType (1.2f * (float)i, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
        }
    }
    // Unpressed text is slightly translucent; pressed text is fully opaque over its halo.
    g.setColour (juce::Colours::white.withAlpha (pressed ? 1.0f : 0.92f));
    g.fillPath (text);
}

void FooterPainter::paintSettings (juce::Graphics& g, bool pressed) const
{
    // Pressing moves the disc and cog down half a unit, like a button going in.
    auto c = juce::Point<float> (Layout::settingsWidth * 0.5f, Layout::settingsHeight * 0.5f + (pressed ? 0.5f : 0.0f));
    auto disc = juce::Rectangle<float> (19.0f, 19.0f).withCentre (c);
    juce::ColourGradient orange (pressed ? juce::Colour (0xffd86a10) : juce::Colour (0xffffa040), disc.getX(),
                                 disc.getY(), pressed ? juce::Colour (0xff9a4306) : juce::Colour (0xffe0700f),
                                 disc.getRight(), disc.getBottom(), false);
    g.setGradientFill (orange);
    g.fillEllipse (disc);

    // Cog: eight square teeth around a ring, with a hole in the middle.
    juce::Path cog;
    constexpr int teeth = 8;
    constexpr float outer = 7.2f, inner = 5.4f;
    // Thirty-two steps, each 1/32 of a turn: two at the outer radius then two at the inner, giving
    // eight teeth. Each step puts a point at both ends of its arc, so radius changes make straight
    // radial flanks.
    for (int i = 0; i < teeth * 4; ++i)
    {
        // The half-step offset starts the outline half a step before twelve o'clock, setting where
        // the teeth fall.
        auto a = juce::MathConstants<float>::twoPi * ((float)i - 0.5f) / (teeth * 4);
        auto r = (i % 4 < 2) ? outer : inner;
        auto p = c.getPointOnCircumference (r, a);
        auto q = c.getPointOnCircumference (r, a + juce::MathConstants<float>::twoPi / (teeth * 4));
        i == 0 ? cog.startNewSubPath (p) : cog.lineTo (p);
        cog.lineTo (q);
    }
    cog.closeSubPath();
    cog.addEllipse (juce::Rectangle<float> (4.6f, 4.6f).withCentre (c));
    // Even-odd filling keeps the centre circle empty whichever way its outline runs.
    cog.setUsingNonZeroWinding (false);
    g.setColour (juce::Colour (pressed ? 0xffe8e0d8 : 0xffffffff));
    g.fillPath (cog);
}

} // namespace QVT::Artwork
