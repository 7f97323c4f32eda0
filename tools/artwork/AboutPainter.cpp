/*
 * Renders the about picture into an opaque image at Layout's pixel scale. It draws a dark ground
 * with brushed grain and a radial vignette, the name and text lines set by Lettering and
 * left-aligned at x = 70, and a plate hung on springs in its frame. render draws in logical panel
 * units through one scale transform, and paintPlate and the spring helper draw into that same
 * transformed Graphics. The Lettering is held by reference, so it must outlive the painter.
 */
#include "AboutPainter.h"

#include "PanelLayout.h"
#include "Surfaces.h"

namespace QVT::Artwork
{
namespace
{
const juce::Colour ground{0xff131416};
const juce::Colour warmWhite{0xffece6da};
const juce::Colour dimText{0xff8d8a84};
const juce::Colour amber{0xffe9a441};

void spring (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to)
{
    // A coil seen from the side: a zig-zag between two short straight ends.
    juce::Line<float> line (from, to);
    // dir is the unit vector along the spring, and normal is its perpendicular, which sets the
    // zig-zag's sideways swing.
    auto length = line.getLength();
    auto dir = (to - from) / length;
    auto normal = juce::Point<float> (-dir.y, dir.x);
    juce::Path p;
    p.startNewSubPath (from);
    constexpr int turns = 7;
    // The coil fills the middle 60 % of the length, leaving straight 20 % ends. Its 14 points sit
    // at the centres of equal steps, 2.2 units to either side; a 22-unit spring coils from 4.4 to
    // 17.6 with points about 0.94 apart.
    auto start = length * 0.2f, end = length * 0.8f;
    p.lineTo (from + dir * start);
    for (int i = 0; i < turns * 2; ++i)
    {
        auto t = start + (end - start) * ((float)i + 0.5f) / (turns * 2);
        p.lineTo (from + dir * t + normal * (i % 2 == 0 ? 2.2f : -2.2f));
    }
    p.lineTo (from + dir * end);
    p.lineTo (to);
    g.strokePath (p, juce::PathStrokeType (0.7f));
}
} // namespace

AboutPainter::AboutPainter (const Lettering& l) : lettering (l) {}

juce::Rectangle<int> AboutPainter::versionLabelArea()
{
    // Spans from 20 units left of the version label's x to the panel's right edge, over the top 45
    // units.
    return {Layout::versionLabel.x - 20, 0, Layout::panelWidth - Layout::versionLabel.x + 20, 45};
}

juce::Image AboutPainter::render() const
{
    using namespace Layout;
    // Sized in physical pixels, the panel size times pixelScale; the grain is applied to those
    // pixels before any Graphics or transform exists.
    juce::Image image (juce::Image::RGB, (int)(panelWidth * pixelScale), (int)(panelHeight * pixelScale), true,
                       juce::SoftwareImageType());
    image.clear (image.getBounds(), ground);
    Surfaces::brushGrain (image, image.getBounds(), 4.0f, 21);

    juce::Graphics g (image);
    // From here on, all coordinates are logical panel units.
    g.addTransform (juce::AffineTransform::scale (pixelScale));

    // Radial gradient, faintly light at (330, 110) and darkening to 35 % black at the distance of
    // (1280, 235).
    juce::ColourGradient vignette (juce::Colours::white.withAlpha (0.05f), 330.0f, 110.0f,
                                   juce::Colours::black.withAlpha (0.35f), 1280.0f, 235.0f, true);
    g.setGradientFill (vignette);
    g.fillRect (0, 0, panelWidth, panelHeight);

    auto left = 70.0f;
    auto nameCap = 40.0f;
    // engrave places text by its centre, so half the ink width is added to start the name at x =
    // 70; the line lambda does the same for each smaller line.
    auto nameWidth = lettering.inkWidth ("NIMBREL", nameCap, 0.14f);
    lettering.engrave (g, "NIMBREL", {left + nameWidth * 0.5f, 78.0f}, nameCap, 0.14f, warmWhite, 0.0f);

    g.setColour (amber);
    g.fillRect (left, 108.0f, 46.0f, 2.0f);

    auto line = [&] (const juce::String& text, float y, float cap, juce::Colour colour, float tracking = 0.04f)
    {
        auto width = lettering.inkWidth (text, cap, tracking);
        lettering.engrave (g, text, {left + width * 0.5f, y}, cap, tracking, colour, 0.0f);
    };
    line ("STEREO PLATE REVERBERATOR", 128.0f, 7.0f, warmWhite, 0.25f);
    line ("Quorvath", 150.0f, 9.0f, amber, 0.05f);
    line ("Ten plate tails from 0.47 s to 6.5 s, with early reflections and pre-delay.", 176.0f, 5.2f, dimText);
    line ("Text set in Source Sans Pro, licensed under the SIL Open Font License 1.1.", 196.0f, 4.6f, dimText);
    line ("Click anywhere to return to the panel.", 212.0f, 4.6f, dimText);

    paintPlate (g, {640.0f, 62.0f, 560.0f, 150.0f});
    return image;
}

void AboutPainter::paintPlate (juce::Graphics& g, juce::Rectangle<float> frame) const
{
    // The steel frame, the plate hung on springs inside it, the driver and two pickups.
    g.setColour (dimText.withAlpha (0.8f));
    g.drawRect (frame, 1.6f);
    // The plate sits 34 units in from the frame's sides and 22 from its top and bottom, and the
    // springs bridge that gap.
    auto plate = frame.reduced (34.0f, 22.0f);

    juce::ColourGradient steel (juce::Colour (0xff5d6166), plate.getX(), plate.getY(), juce::Colour (0xff2a2d31),
                                plate.getRight(), plate.getBottom(), false);
    steel.addColour (0.35, juce::Colour (0xff8e9399));
    g.setGradientFill (steel);
    g.fillRect (plate);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawRect (plate, 0.6f);

    g.setColour (dimText);
    constexpr int alongTop = 7, alongSide = 2;
    // Seven springs each along the top and bottom and two along each side, each centred in an
    // equal slot of the plate's edge.
    for (int i = 0; i < alongTop; ++i)
    {
        auto x = plate.getX() + plate.getWidth() * ((float)i + 0.5f) / alongTop;
        spring (g, {x, frame.getY()}, {x, plate.getY()});
        spring (g, {x, frame.getBottom()}, {x, plate.getBottom()});
    }
    for (int i = 0; i < alongSide; ++i)
    {
        auto y = plate.getY() + plate.getHeight() * ((float)i + 0.5f) / alongSide;
        spring (g, {frame.getX(), y}, {plate.getX(), y});
        spring (g, {frame.getRight(), y}, {plate.getRight(), y});
    }

    auto mark = [&] (juce::Point<float> at, const juce::String& label)
    {
        g.setColour (juce::Colour (0xff1b1c1e));
        g.fillRoundedRectangle (juce::Rectangle<float> (18.0f, 12.0f).withCentre (at), 2.0f);
        g.setColour (amber);
        g.drawRoundedRectangle (juce::Rectangle<float> (18.0f, 12.0f).withCentre (at), 2.0f, 0.8f);
        lettering.engrave (g, label, at + juce::Point<float> (0.0f, 13.0f), 3.8f, 0.2f, warmWhite, 0.0f);
    };
    mark (plate.getRelativePoint (0.5f, 0.45f), "DRIVER");
    mark (plate.getRelativePoint (0.2f, 0.3f), "PICKUP L");
    mark (plate.getRelativePoint (0.8f, 0.3f), "PICKUP R");

    // Ripples spreading from the driver.
    auto centre = plate.getRelativePoint (0.5f, 0.45f);
    // Four ellipses twice as wide as tall, growing by 36 x 18 units per step and fading from 0.26
    // alpha to 0.08.
    for (int i = 1; i <= 4; ++i)
    {
        g.setColour (amber.withAlpha (0.32f - 0.06f * (float)i));
        g.drawEllipse (juce::Rectangle<float> (36.0f * (float)i, 18.0f * (float)i).withCentre (centre), 0.7f);
    }
}

} // namespace QVT::Artwork
