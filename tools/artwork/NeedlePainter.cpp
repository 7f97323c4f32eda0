#include "NeedlePainter.h"

#include "MeterGeometry.h"
#include "PanelLayout.h"

namespace QVT::Artwork
{
namespace
{
constexpr float coverTop = 76.0f; // logical pixels below the window's top
constexpr float coverHalfWidth = 40.0f;
constexpr float coverHalfHeight = 22.0f;

// A tapered blade from below the window up just past the scale arc.
juce::Path needleShape (float travel)
{
    namespace M = MeterGeometry;
    constexpr float root = 40.0f;
    const float tip = M::scaleRadius + 9.0f;
    juce::Path p;
    p.startNewSubPath (-0.85f, -root);
    p.lineTo (-0.32f, -tip);
    p.lineTo (0.32f, -tip);
    p.lineTo (0.85f, -root);
    p.closeSubPath();
    p.applyTransform (juce::AffineTransform::rotation (M::angleForTravel (travel)).translated (M::pivotX, M::pivotY));
    return p;
}

// The black dome over the movement at the bottom of the window; the needle comes out from under
// it. Drawn in every frame, so it stays put while the needle swings.
void paintPivotCover (juce::Graphics& g)
{
    namespace M = MeterGeometry;
    auto dome = juce::Rectangle<float> (2.0f * coverHalfWidth, 2.0f * coverHalfHeight)
                    .withCentre ({M::pivotX, coverTop + coverHalfHeight});
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillEllipse (dome.translated (1.2f, -1.0f).expanded (1.0f));
    juce::ColourGradient fill (juce::Colour (0xff3a3b3d), dome.getCentreX(), dome.getY(), juce::Colour (0xff0c0c0d),
                               dome.getCentreX(), dome.getY() + 12.0f, false);
    g.setGradientFill (fill);
    g.fillEllipse (dome);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawEllipse (dome.reduced (0.6f), 0.5f);
}
} // namespace

juce::Image NeedlePainter::renderFrame (float travel) const
{
    using namespace Layout;
    auto window = meterWindow;
    juce::Image image (juce::Image::ARGB, (int)(window.getWidth() * pixelScale), (int)(window.getHeight() * pixelScale),
                       true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (pixelScale));

    auto needle = needleShape (travel);
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillPath (needle, juce::AffineTransform::translation (1.6f, 2.2f));
    g.setColour (juce::Colour (0xff141414));
    g.fillPath (needle);
    paintPivotCover (g);
    return image;
}

juce::Image NeedlePainter::renderStrip() const
{
    using namespace Layout;
    auto w = (int)(meterWindow.getWidth() * pixelScale);
    auto h = (int)(meterWindow.getHeight() * pixelScale);
    juce::Image strip (juce::Image::ARGB, w, h * needleFrames, true, juce::SoftwareImageType());
    juce::Graphics g (strip);
    for (int i = 0; i < needleFrames; ++i)
        g.drawImageAt (renderFrame ((float)i / (float)(needleFrames - 1)), 0, i * h);
    return strip;
}

} // namespace QVT::Artwork
