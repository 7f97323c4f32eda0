/*
 * Paints the opaque front panel in layers: flat aluminium with brushed grain written straight into
 * the pixels, then vector drawing of the plate's light, the rack ears and the anodised centre
 * block, a second, finer grain pass over that block, and last the centre-block fittings, knob
 * scales and meter face on top. Vector drawing works in logical units under a pixelScale
 * transform, while the grain passes work in image pixels, so toPixels converts between the two.
 * Lettering supplies every legend and scale number. MeterGeometry places the printed scale with
 * the same angle function the needle frames use.
 */
#include "PanelPainter.h"

#include "MeterGeometry.h"
#include "PanelLayout.h"
#include "Surfaces.h"

namespace QVT::Artwork
{
namespace
{
const juce::Colour aluminium{0xffc4c6c7};
const juce::Colour panelInk{0xff1c1d1f};
const juce::Colour anodised{0xff1b1c1e};
const juce::Colour silverInk{0xffdcd9d2};

constexpr float earWidth = 52.0f;
constexpr float titleLine = 46.0f; // where the knob titles stand
const juce::Rectangle<float> centreSection{466.0f, 12.0f, 350.0f, 211.0f};

// Angles follow JUCE's convention of zero at twelve o'clock and clockwise positive, as
// MeterGeometry::angleForTravel does, so polar (pivot, r, angleForTravel (t)) lands on
// MeterGeometry::pointAt (t, r).
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

// Rounds outward so the pixel area covers the whole logical rectangle; with a pixelScale of 2,
// {467, 13, 348, 209} becomes {934, 26, 696, 418}.
juce::Rectangle<int> toPixels (juce::Rectangle<float> logical)
{
    return (logical * Layout::pixelScale).getSmallestIntegerContainer();
}
} // namespace

// The scales are built once here and reused by every render call.
PanelPainter::PanelPainter (const Lettering& l) : lettering (l), scales (makeKnobScales()) {}

juce::Image PanelPainter::render (bool meterLit) const
{
    using namespace Layout;
    // RGB with no alpha channel, as the plate covers every pixel.
    juce::Image image (juce::Image::RGB, (int)(panelWidth * pixelScale), (int)(panelHeight * pixelScale), true,
                       juce::SoftwareImageType());
    image.clear (image.getBounds(), aluminium);
    // The grain goes down first, so the plate's light and bevels drawn afterwards lie over it
    // instead of being streaked by it.
    Surfaces::brushGrain (image, image.getBounds(), 16.0f, 11);

    {
        // This context lives only inside the block, so it is gone before brushGrain edits the
        // centre section's pixels directly; a fresh context with the same scale paints what comes
        // after.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        paintFace (g);
        paintRackEars (g);
        g.setColour (anodised);
        g.fillRoundedRectangle (centreSection, 5.0f);
    }
    // Kept one logical unit inside the block's edge so its rounded outline stays unstreaked; seed
    // 12 gives this grain a different pattern from the plate's seed 11.
    Surfaces::brushGrain (image, toPixels (centreSection.reduced (1.0f)), 5.0f, 12);

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    paintCentreSection (g);
    // Pairs each scale with the well at the same index, so knobWells must hold at least as many
    // entries as makeKnobScales returns.
    for (size_t i = 0; i < scales.size(); ++i)
        paintKnobScale (g, scales[i], knobWells[i]);

    {
        // The clip keeps the face inside the window and the translation lets paintMeterFace work
        // relative to the window's top left, as MeterGeometry does; the saved state restores both
        // when the block ends.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (meterWindow);
        g.addTransform (juce::AffineTransform::translation (meterWindow.getPosition().toFloat()));
        paintMeterFace (g, meterLit);
    }
    return image;
}

void PanelPainter::paintFace (juce::Graphics& g) const
{
    using namespace Layout;
    auto bounds = juce::Rectangle<float> (0, 0, panelWidth, panelHeight);

    // Broad light from above: the upper half a little brighter, the lower edge in shade.
    juce::ColourGradient light (juce::Colours::white.withAlpha (0.10f), 0, 0, juce::Colours::black.withAlpha (0.12f), 0,
                                panelHeight, false);
    // The stop at 0.45 fades the top light out just above the middle, so only the part below it
    // darkens toward the bottom edge.
    light.addColour (0.45, juce::Colours::transparentWhite);
    g.setGradientFill (light);
    g.fillRect (bounds);

    // Folded edges of the plate.
    Surfaces::bevel (g, bounds.reduced (0.5f), 1.5f, 1.2f, false, 1.0f);
}

void PanelPainter::paintRackEars (juce::Graphics& g) const
{
    using namespace Layout;
    // Each ear meets the centre plate at a fold drawn as a dark line with a light line just to its
    // right.
    for (auto x : {earWidth, (float)panelWidth - earWidth})
    {
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        g.fillRect (x - 0.6f, 1.0f, 1.0f, panelHeight - 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillRect (x + 0.4f, 1.0f, 0.8f, panelHeight - 2.0f);
    }

    // Four slots, one high and one low on each ear; the loops visit them left top, left bottom,
    // right top, right bottom, which n counts as 0 to 3.
    const float slotY[] = {36.0f, 199.0f};
    const float slotX[] = {earWidth * 0.5f, (float)panelWidth - earWidth * 0.5f};
    int n = 0;
    for (auto x : slotX)
        for (auto y : slotY)
        {
            auto slot = juce::Rectangle<float> (26.0f, 12.0f).withCentre ({x, y});
            juce::ColourGradient hole (juce::Colour (0xff101112), slot.getX(), slot.getY(), juce::Colour (0xff3a3b3d),
                                       slot.getX(), slot.getBottom(), false);
            g.setGradientFill (hole);
            g.fillRoundedRectangle (slot, 6.0f);
            // The recessed bevel, slightly larger than the slot, gives the hole a dark upper lip
            // and a lit lower one.
            Surfaces::bevel (g, slot.expanded (0.6f), 6.6f, 1.0f, true, 1.0f);

            // Rack screw with a nylon washer, tightened to a different angle each.
            auto centre = juce::Point<float> (x + (n % 2 == 0 ? -3.0f : 2.5f), y);
            // The washer, 17 across, is drawn before the screw head of radius 7 so the head sits
            // inside it; even n shifts the pair 3 left of the slot centre, odd n 2.5 right.
            g.setColour (juce::Colour (0xff2a2a2a));
            g.fillEllipse (juce::Rectangle<float> (17.0f, 17.0f).withCentre (centre));
            // Slot angles step by 0.7 from 0.35, giving 0.35, 1.05, 1.75 and 2.45 radians.
            Surfaces::screwHead (g, centre, 7.0f, 0.35f + 0.7f * (float)n);
            ++n;
        }
}

void PanelPainter::paintCentreSection (juce::Graphics& g) const
{
    using namespace Layout;
    auto section = centreSection;

    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.07f), section.getX(), section.getY(),
                                juce::Colours::black.withAlpha (0.15f), section.getX(), section.getBottom(), false);
    g.setGradientFill (sheen);
    g.fillRoundedRectangle (section, 5.0f);
    // A raised bevel and then a dark outline just outside it make the block stand proud of the
    // plate.
    Surfaces::bevel (g, section.reduced (0.5f), 5.0f, 1.2f, false, 0.8f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (section.expanded (0.5f), 5.5f, 0.8f);

    // Screws sit 9 inside each corner and their slot angle follows x, e.g. 0.2 + 475 × 0.01 = 4.95
    // radians at the top left, so left and right pairs point differently.
    for (auto corner :
         {section.getTopLeft() + juce::Point<float> (9, 9), section.getTopRight() + juce::Point<float> (-9, 9),
          section.getBottomLeft() + juce::Point<float> (9, -9), section.getBottomRight() + juce::Point<float> (-9, -9)})
        Surfaces::screwHead (g, corner, 3.4f, 0.2f + corner.x * 0.01f);

    // Product name, in the hot spot that opens the about panel.
    auto nameArea = productName.toFloat();
    auto capHeight = 20.0f;
    auto tracking = 0.12f;
    auto width = lettering.inkWidth ("NIMBREL", capHeight, tracking);
    // Keeps at least 4 on each side of the name: an ink width of 115 in a 100-wide area scales the
    // cap height to 20 × 92 / 115 = 16, which relies on ink width growing in proportion to cap
    // height.
    if (width > nameArea.getWidth() - 8.0f)
        capHeight *= (nameArea.getWidth() - 8.0f) / width;
    lettering.engrave (g, "NIMBREL", nameArea.getCentre(), capHeight, tracking, silverInk, 0.0f);

    // The maker's name balances the lamp on the other side of the product name.
    lettering.engrave (g, "Quorvath", {518.0f, nameArea.getCentreY()}, 7.5f, 0.05f, silverInk.withAlpha (0.8f), 0.0f);

    // Lamp socket: a knurled chrome nut around the jewel, with its legend below.
    auto lamp = lampSocket.toFloat();
    auto nut = lamp.expanded (4.0f);
    juce::Path nutPath;
    nutPath.addEllipse (nut);
    // The shadow goes down before the nut, so the nut covers its core and only the offset fringe
    // shows.
    Surfaces::castShadow (g, nutPath, {0.8f, 1.2f}, 1.5f, 0.7f);
    juce::ColourGradient chrome (juce::Colour (0xfff0f0ee), nut.getX(), nut.getY(), juce::Colour (0xff55575a),
                                 nut.getRight(), nut.getBottom(), false);
    chrome.addColour (0.55, juce::Colour (0xffa9abad));
    g.setGradientFill (chrome);
    g.fillEllipse (nut);
    // 48 knurl ticks, one every 7.5 degrees, each 2.2 long and ending at the nut's rim.
    for (int i = 0; i < 48; ++i)
    {
        auto a = juce::MathConstants<float>::twoPi * (float)i / 48.0f;
        g.setColour (juce::Colours::black.withAlpha (0.22f));
        g.drawLine (juce::Line<float> (polar (nut.getCentre(), nut.getWidth() * 0.5f - 2.2f, a),
                                       polar (nut.getCentre(), nut.getWidth() * 0.5f, a)),
                    0.35f);
    }
    g.setColour (juce::Colour (0xff0b0b0c));
    // The jewel is a near-black disc just inside the socket, leaving a 4.5-wide band of chrome nut
    // around it.
    g.fillEllipse (lamp.reduced (0.5f));
    lettering.engrave (g, "POWER", {lamp.getCentreX(), lamp.getBottom() + 10.0f}, 4.8f, 0.22f, silverInk, 0.0f);

    // Meter bezel around the window.
    auto window = meterWindow.toFloat();
    auto bezel = window.expanded (5.0f);
    juce::ColourGradient bezelFill (juce::Colour (0xff6d6f72), bezel.getX(), bezel.getY(), juce::Colour (0xff222325),
                                    bezel.getX(), bezel.getBottom(), false);
    g.setGradientFill (bezelFill);
    g.fillRoundedRectangle (bezel, 4.0f);
    Surfaces::bevel (g, bezel, 4.0f, 1.0f, false, 0.9f);
    g.setColour (juce::Colours::black);
    // A black frame one unit wider than the window; paintMeterFace later fills the window itself,
    // so only this one-unit edge shows between face and bezel.
    g.fillRect (window.expanded (1.0f));

    lettering.engrave (g, "STEREO PLATE REVERBERATOR", {window.getCentreX(), window.getBottom() + 17.0f}, 5.2f, 0.3f,
                       silverInk.withAlpha (0.75f), 0.0f);
}

void PanelPainter::paintKnobScale (juce::Graphics& g, const KnobScale& scale, juce::Rectangle<int> well) const
{
    auto centre = well.toFloat().getCentre();

    // A shallow recessed ring where the knob's skirt sits.
    Surfaces::bevel (g, juce::Rectangle<float> (96.0f, 96.0f).withCentre (centre), 48.0f, 1.2f, true, 0.7f);

    // The arc at radius 50.5 lies just outside the recessed ring of radius 48 and spans the knob's
    // whole travel; every tick starts on it.
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, 50.5f, 50.5f, 0.0f, Layout::knobAngle (0.0f), Layout::knobAngle (1.0f),
                       true);
    g.setColour (panelInk);
    g.strokePath (arc, juce::PathStrokeType (0.7f));

    for (auto& mark : scale.marks)
    {
        auto a = Layout::knobAngle (mark.position);
        // A mark with a label is major: a longer tick reaching 56.5 instead of 54, a heavier
        // stroke, and its label at radius 65.
        auto major = mark.label.isNotEmpty();
        auto line = juce::Line<float> (polar (centre, 50.5f, a), polar (centre, major ? 56.5f : 54.0f, a));
        // The light line is drawn first and wider, so the ink line over it leaves a thin highlight
        // along its edges.
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawLine (line.withShortenedStart (0.0f), major ? 1.4f : 1.0f);
        g.setColour (panelInk);
        g.drawLine (line, major ? 1.2f : 0.8f);
        if (major)
            lettering.engrave (g, mark.label, polar (centre, 65.0f, a), 6.0f, 0.02f, panelInk);
    }

    // Every title stands at the same height whatever the well's centre, so the titles line up
    // across the panel.
    lettering.engrave (g, scale.title, {centre.x, titleLine}, 8.0f, 0.22f, panelInk);
    if (scale.unit.isNotEmpty())
        lettering.engrave (g, scale.unit, {centre.x, centre.y + 62.0f}, 6.0f, 0.05f, panelInk);
}

void PanelPainter::paintMeterFace (juce::Graphics& g, bool lit) const
{
    namespace M = MeterGeometry;
    // The window's size in logical units, the same space MeterGeometry works in.
    auto w = (float)Layout::meterWindow.getWidth();
    auto h = (float)Layout::meterWindow.getHeight();

    // The lamps sit behind the lower bezel, so the face glows warmest near its bottom centre.
    juce::ColourGradient face (lit ? juce::Colour (0xfffcebb8) : juce::Colour (0xff58534a), M::pivotX, h + 10.0f,
                               lit ? juce::Colour (0xffd4923c) : juce::Colour (0xff2b2926), M::pivotX - 170.0f, -20.0f,
                               true);
    // The gradient is radial, centred 10 below the window's bottom under the pivot, its radius set
    // by the point up and to the left, so the glow fades toward the top corners; lit and unlit
    // faces share this shape and differ only in colour.
    face.addColour (0.55, lit ? juce::Colour (0xfff2d08a) : juce::Colour (0xff46423b));
    g.setGradientFill (face);
    g.fillRect (0.0f, 0.0f, w, h);

    auto ink = lit ? juce::Colour (0xff1e1812) : juce::Colour (0xff121010);
    auto red = lit ? juce::Colour (0xffc3261b) : juce::Colour (0xff5a2a22);
    auto pivot = juce::Point<float> (M::pivotX, M::pivotY);
    auto angleOf = [] (float travel) { return M::angleForTravel (travel); };

    // VU scale: the main arc, the red zone above 0 VU, and the divisions.
    juce::Path arc;
    // The main arc runs from -20 VU to 0 VU, travels of about 0.071 and 0.708, which
    // angleForTravel turns into roughly -40.3 and +19.5 degrees.
    arc.addCentredArc (pivot.x, pivot.y, M::scaleRadius, M::scaleRadius, 0.0f, angleOf (M::travelForVu (-20.0f)),
                       angleOf (M::travelForVu (0.0f)), true);
    g.setColour (ink);
    g.strokePath (arc, juce::PathStrokeType (0.9f));

    juce::Path redZone;
    // The red band lies 2 outside the main arc and runs on from 0 VU to full travel, +3 VU at +47
    // degrees.
    redZone.addCentredArc (pivot.x, pivot.y, M::scaleRadius + 2.0f, M::scaleRadius + 2.0f, 0.0f,
                           angleOf (M::travelForVu (0.0f)), angleOf (1.0f), true);
    g.setColour (red);
    g.strokePath (redZone, juce::PathStrokeType (4.0f));

    struct Division
    {
        float vu;
        const char* label;
    };
    // Each labelled division gets a 7-long tick outward from the arc and its number 14 out; 0 VU
    // stays in ink, since only values above 0 turn red.
    const Division divisions[] = {{-20, "20"}, {-10, "10"}, {-7, "7"}, {-5, "5"}, {-3, "3"}, {-2, "2"},
                                  {-1, "1"},   {0, "0"},    {1, "1"},  {2, "2"},  {3, "3"}};
    for (auto& d : divisions)
    {
        auto a = angleOf (M::travelForVu (d.vu));
        g.setColour (d.vu > 0.0f ? red : ink);
        g.drawLine (juce::Line<float> (polar (pivot, M::scaleRadius, a), polar (pivot, M::scaleRadius + 7.0f, a)),
                    1.1f);
        g.fillPath (lettering.centredText (d.label, polar (pivot, M::scaleRadius + 14.0f, a), 6.4f));
    }
    // Unlabelled subdivisions, shorter and thinner.
    for (auto vu : {-15.0f, -8.0f, -6.0f, -4.0f, -2.5f, -1.5f, -0.5f, 0.5f, 1.5f, 2.5f})
    {
        auto a = angleOf (M::travelForVu (vu));
        g.setColour (vu > 0.0f ? red : ink);
        g.drawLine (juce::Line<float> (polar (pivot, M::scaleRadius, a), polar (pivot, M::scaleRadius + 4.0f, a)),
                    0.8f);
    }
    g.setColour (ink);
    // The left sign stands at travel 0, -47 degrees, just beyond the -20 mark; the plus sign
    // stands at travel 1.04, about 50.8 degrees, just beyond full scale.
    g.fillPath (lettering.centredText (juce::String::fromUTF8 ("\xe2\x88\x92"),
                                       polar (pivot, M::scaleRadius + 14.0f, angleOf (0.0f)), 7.0f));
    g.setColour (red);
    g.fillPath (lettering.centredText ("+", polar (pivot, M::scaleRadius + 14.0f, angleOf (1.04f)), 7.0f));

    // Percentage scale inside the arc, 100 % at 0 VU.
    g.setColour (ink);
    // Ticks point inward from the arc; travelForPercent is linear, so 50 % lands at travel 0.354,
    // about -13.7 degrees, and 100 % shares the 0 VU angle.
    for (int percent = 0; percent <= 100; percent += 10)
    {
        auto a = angleOf (M::travelForPercent ((float)percent));
        auto major = percent % 20 == 0;
        g.drawLine (juce::Line<float> (polar (pivot, M::scaleRadius - (major ? 5.0f : 3.0f), a),
                                       polar (pivot, M::scaleRadius, a)),
                    0.8f);
        if (major)
            g.fillPath (lettering.centredText (juce::String (percent), polar (pivot, M::scaleRadius - 10.5f, a), 4.4f));
    }

    g.fillPath (lettering.centredText ("VU", {M::pivotX, h - 22.0f}, 10.0f, 0.1f));

    // Shade cast by the bezel on the top and left of the face, and a faint reflection of the glass.
    juce::ColourGradient topShade (juce::Colours::black.withAlpha (0.5f), 0, 0, juce::Colours::transparentBlack, 0, 9,
                                   false);
    g.setGradientFill (topShade);
    // These shades and the glass band come after the printing, so they darken and tint it too.
    g.fillRect (0.0f, 0.0f, w, 9.0f);
    juce::ColourGradient sideShade (juce::Colours::black.withAlpha (0.35f), 0, 0, juce::Colours::transparentBlack, 7, 0,
                                    false);
    g.setGradientFill (sideShade);
    g.fillRect (0.0f, 0.0f, 7.0f, h);
    // The curved glass catches a soft band of room light across its upper part.
    juce::ColourGradient glass (juce::Colours::white.withAlpha (0.07f), 0, 0, juce::Colours::transparentWhite, 0,
                                h * 0.45f, false);
    g.setGradientFill (glass);
    g.fillRect (0.0f, 0.0f, w, h * 0.45f);
}

} // namespace QVT::Artwork
