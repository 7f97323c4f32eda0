/*
 * Checks the embedded artwork by decoding each image and testing its size, frames, transparency
 * and pixels at known points. `decode` finds a resource in either data namespace. `frameOf` cuts
 * one frame from a vertical strip. `samePixels` and `brightness` compare colours. The
 * parameterised suite checks every strip's shape, and the other tests check what a knob, needle,
 * lamp, panel, About image and the embedded font look like or measure.
 */
#include <CommonBinaryData.h>
#include <PluginBinaryData.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Tries the plug-in resources first and then the common ones. A name in neither gives an invalid
// image, which the callers catch with ASSERT_TRUE before reading any pixel.
juce::Image decode (const char* name)
{
    int size = 0;
    auto* data = PluginBinaryData::getNamedResource (name, size);
    if (data == nullptr)
        data = CommonBinaryData::getNamedResource (name, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t)size) : juce::Image();
}

// Frames are stacked top to bottom at equal height, so KnobBig's 23230 rows over 101 frames give
// 230-row frames, and frame 3 starts at row 690.
juce::Image frameOf (const juce::Image& strip, int index, int numFrames)
{
    auto h = strip.getHeight() / numFrames;
    return strip.getClippedImage ({0, index * h, strip.getWidth(), h});
}

// Compares only over a's width and height, so b must be at least as large as a.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The plain mean of red, green and blue in 0..1, without weighting or alpha.
float brightness (juce::Colour c)
{
    return (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue()) / 3.0f;
}

// One row of the suite. The frame count must divide the height, and `transparentCorners` says both
// that the PNG has alpha and that each frame's corners are fully clear rather than opaque.
struct Strip
{
    const char* name;
    int width, height, frames;
    bool transparentCorners;
};

class ArtworkStrip : public ::testing::TestWithParam<Strip>
{
};

TEST_P (ArtworkStrip, hasItsSizeFramesAndGround)
{
    auto s = GetParam();
    auto image = decode (s.name);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), s.width);
    EXPECT_EQ (image.getHeight(), s.height);
    // An uneven split would make `frameOf` drop the leftover rows and shift no frame, hiding a
    // wrong frame count.
    EXPECT_EQ (s.height % s.frames, 0);
    EXPECT_EQ (image.hasAlphaChannel(), s.transparentCorners);

    for (int i = 0; i < s.frames; ++i)
    {
        SCOPED_TRACE ("frame " + std::to_string (i));
        auto frame = frameOf (image, i, s.frames);
        auto w = frame.getWidth(), h = frame.getHeight();
        for (auto corner : {juce::Point<int> (0, 0), {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_EQ (frame.getPixelAt (corner.x, corner.y).getAlpha(), s.transparentCorners ? 0 : 255);
        if (i > 0)
        {
            // Catches a strip in which a frame was repeated, which would make a knob or needle
            // stall between two positions.
            EXPECT_FALSE (samePixels (frame, frameOf (image, i - 1, s.frames)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Embedded, ArtworkStrip,
    ::testing::Values (Strip{"About_png", 2560, 470, 1, false}, Strip{"Background_png", 2560, 470, 1, false},
                       Strip{"BackgroundOff_png", 2560, 470, 1, false}, Strip{"KnobBig_png", 230, 23230, 101, true},
                       Strip{"Power_png", 50, 100, 2, true}, Strip{"VUNeedle_png", 550, 17372, 101, true},
                       Strip{"banner_png", 342, 108, 2, true}, Strip{"settings_png", 46, 108, 2, true}),
    [] (const auto& param) { return std::string (param.param.name); });

// Outside the meter window the two panels must match pixel for pixel. Inside it, the lit panel's
// total brightness must be more than twice the unlit one's.
TEST (ArtworkPanel, litAndUnlitDifferOnlyInsideTheMeterWindow)
{
    auto lit = decode ("Background_png");
    auto unlit = decode ("BackgroundOff_png");
    ASSERT_TRUE (lit.isValid() && unlit.isValid());

    const juce::Rectangle<int> window (1008, 192, 550, 172); // (504, 96, 275, 86) at twice the size
    int outside = 0;
    double litInside = 0, unlitInside = 0;
    for (int y = 0; y < lit.getHeight(); ++y)
        for (int x = 0; x < lit.getWidth(); ++x)
        {
            auto a = lit.getPixelAt (x, y), b = unlit.getPixelAt (x, y);
            if (window.contains (x, y))
            {
                litInside += brightness (a);
                unlitInside += brightness (b);
            }
            else if (a != b)
                ++outside;
        }
    EXPECT_EQ (outside, 0);
    EXPECT_GT (litInside, 2.0 * unlitInside) << "the lit meter window should glow";
}

// Reads a frame's pixel at a point given in logical pixels (the frames are drawn at twice that).
juce::Colour logicalPixel (const juce::Image& frame, juce::Point<float> p)
{
    return frame.getPixelAt ((int)std::floor (p.x * 2.0f), (int)std::floor (p.y * 2.0f));
}

TEST (ArtworkKnob, pointerTurnsClockwiseFromSevenToFiveOClock)
{
    auto strip = decode ("KnobBig_png");
    ASSERT_TRUE (strip.isValid());
    const juce::Point<float> centre (57.5f, 57.5f);
    constexpr float pi = juce::MathConstants<float>::pi;

    // The white pointer line on the skirt, at the angle of each frame, and dark a quarter turn away.
    for (int f : {0, 25, 50, 75, 100})
    {
        SCOPED_TRACE ("frame " + std::to_string (f));
        auto frame = frameOf (strip, f, 101);
        // JUCE measures angles clockwise from straight up. Frame 0 gives 1.2π (216°, lower left),
        // frame 50 gives 2π (up), and frame 100 gives 2.8π, the same as 144° (lower right). Radius
        // 41 lies on the skirt of the 115-logical-pixel frame.
        auto angle = pi * (1.2f + 1.6f * (float)f / 100.0f);
        EXPECT_GT (brightness (logicalPixel (frame, centre.getPointOnCircumference (41.0f, angle))), 0.85f);
        EXPECT_LT (brightness (logicalPixel (frame, centre.getPointOnCircumference (41.0f, angle + 0.5f * pi))), 0.6f);
    }
    // Frame 50 points straight up.
    auto upright = frameOf (strip, 50, 101);
    EXPECT_GT (brightness (logicalPixel (upright, {57.5f, 57.5f - 41.0f})), 0.85f);
}

TEST (ArtworkNeedle, swingsFromLeftRestThroughUprightToTheRight)
{
    auto strip = decode ("VUNeedle_png");
    ASSERT_TRUE (strip.isValid());

    // Where the needle crosses a row in the upper part of the window, per frame.
    auto crossing = [&] (int f)
    {
        auto frame = frameOf (strip, f, 101);
        const int row = 140; // 70 logical pixels below the window's top, above the pivot cover
        double sum = 0, weight = 0;
        for (int x = 0; x < frame.getWidth(); ++x)
        {
            auto c = frame.getPixelAt (x, row);
            if (c.getAlpha() > 128 && brightness (c) < 0.3f)
            {
                sum += x;
                weight += 1;
            }
        }
        return weight > 0 ? sum / weight : -1.0;
    };

    // The needle frames are 550 wide, so the centre is 275; frame 0 must cross left of 175 and
    // frame 100 right of 375.
    auto centre = strip.getWidth() / 2.0;
    EXPECT_LT (crossing (0), centre - 100.0);
    EXPECT_NEAR (crossing (50), centre, 2.0);
    EXPECT_GT (crossing (100), centre + 100.0);
    // Each frame must move strictly right of the last, so the needle never stops or swings back
    // between frames.
    for (int f = 1; f < 101; ++f)
        EXPECT_GT (crossing (f), crossing (f - 1)) << "frame " << f;
}

TEST (ArtworkLamp, unlitFrameFirstThenLit)
{
    auto strip = decode ("Power_png");
    ASSERT_TRUE (strip.isValid());
    // Pixel (25, 27) lies near the middle of each 50×50 frame.
    auto centreBrightness = [&] (int f) { return brightness (frameOf (strip, f, 2).getPixelAt (25, 27)); };
    EXPECT_LT (centreBrightness (0), 0.4f);
    EXPECT_GT (centreBrightness (1), 0.7f);
}

// Scans rows 20–69 from column 2270 to the right edge, which is logical 10–34 from 1135 onward.
// That area holds the label's placement with a margin around it.
TEST (ArtworkAbout, leavesTheVersionLabelCornerDark)
{
    auto about = decode ("About_png");
    ASSERT_TRUE (about.isValid());
    // The label's light text goes at logical (1140, 15), 14 high, reading to the right.
    for (int y = 2 * 10; y < 2 * 35; ++y)
        for (int x = 2 * 1135; x < about.getWidth(); ++x)
            ASSERT_LT (brightness (about.getPixelAt (x, y)), 0.25f) << x << ", " << y;
}

TEST (ArtworkFont, editorFaceLoadsFromTheEmbeddedBytes)
{
    auto face = juce::Typeface::createSystemTypefaceFor (CommonBinaryData::source_sans_pro_otf,
                                                         (size_t)CommonBinaryData::source_sans_pro_otfSize);
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "Source Sans Pro");
    juce::Font font (face);
    // A height-16 line that measures wider than 100 shows that the face really has glyph widths
    // and does not draw nothing.
    EXPECT_GT (font.withHeight (16.0f).getStringWidthFloat ("VERSION 3.0.0 BUILD 336"), 100.0f);
}

} // namespace
