/*
 * Tests the image-based widgets: knobs, meters, toggles, an image button and a transparent button.
 * Each picture widget draws one frame of a vertical strip whose frames are twice its drawn size.
 * It picks the frame from its value through getFrameIndex. The tests check that index for chosen
 * values and compare the render against expectedFrame. RepaintCounter is set as a component's
 * cached image, so each repaint request is counted instead of painted.
 */
#include "GuiTestSupport.h"

#include "ImageButton.h"
#include "ImageMeter.h"
#include "Knob.h"
#include "Toggle.h"
#include "TransparentButton.h"

#include <gtest/gtest.h>

#include <limits>

using namespace nimbrel::test;

namespace
{
/** Counts the repaint requests a component makes, without painting it. */
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // Both whole and partial invalidations count as one request each; returning true reports the
    // request as handled.
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}
    int count = 0;
};

// One knob setup: range, step interval, value, and the frame index it should show.
struct KnobFrameCase
{
    double minimum, maximum, interval, value;
    int frame;
};
} // namespace

TEST (Knob, frameFollowsValueLinearlyOverTheRange)
{
    // 101 frames give indices 0 to 100. Frames are 230 pixels square, twice the 115-pixel bounds.
    QVT::Knob knob ("KnobBig_png", 101, {0, 0, 115, 115}, false);
    ASSERT_EQ (knob.frameWidth, 230);
    ASSERT_EQ (knob.frameHeight, 230);

    // The frame is the position in the range times 100, truncated. For example, 0.999 gives 99.9,
    // so 99. Damper step 1 gives 1/9 × 100 = 11.1, so 11. Step 9 reaches 100.
    const KnobFrameCase cases[] = {
        // The float parameters: 0 to 1.
        {0, 1, 0, 0.0, 0},
        {0, 1, 0, 0.5, 50},
        {0, 1, 0, 1.0, 100},
        {0, 1, 0, 0.999, 99},
        // The ten damper entries: 100 / 9 per entry, truncated.
        {0, 9, 1, 0, 0},
        {0, 9, 1, 1, 11},
        {0, 9, 1, 2, 22},
        {0, 9, 1, 3, 33},
        {0, 9, 1, 4, 44},
        {0, 9, 1, 5, 55},
        {0, 9, 1, 6, 66},
        {0, 9, 1, 7, 77},
        {0, 9, 1, 8, 88},
        {0, 9, 1, 9, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.minimum) + ".." + juce::String (c.maximum) + " at " + juce::String (c.value));
        knob.setRange (c.minimum, c.maximum, c.interval);
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.getFrameIndex(), c.frame);
    }
}

TEST (Knob, paintsItsFrameAtHalfScaleAndNothingElse)
{
    const auto well = QVT::Artwork::Layout::knobWells[0];
    QVT::Knob knob ("KnobBig_png", QVT::Artwork::Layout::knobFrames, well, false);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.25, juce::dontSendNotification);
    EXPECT_EQ (knob.getBounds(), well);
    // Value 0.25 selects frame 25, which is cut from the 230-pixel strip and drawn at 115 by 115.
    EXPECT_TRUE (samePixels (render (knob), expectedFrame (knob.image, 25, 230, 115, 115)));
}

TEST (Knob, missingArtworkDrawsNothing)
{
    // No artwork exists under this name, so the frame sizes stay zero and the render is fully
    // transparent.
    QVT::Knob knob ("KnobBig.png", 101, {0, 0, 20, 20}, false);
    EXPECT_EQ (knob.frameWidth, 0);
    EXPECT_EQ (knob.frameHeight, 0);
    EXPECT_TRUE (samePixels (render (knob), juce::Image (juce::Image::ARGB, 20, 20, true)));
}

TEST (Meter, repaintsOnlyWhenTheValueChangesAndLimitsIt)
{
    QVT::ImageMeter meter ("VUNeedle_png", 101, {0, 0, 275, 86});
    meter.setVisible (true);
    auto* counter = new RepaintCounter();
    // The meter takes ownership of the counter; the raw pointer stays valid while the meter lives.
    meter.setCachedComponentImage (counter);

    EXPECT_EQ (meter.getValue(), 0.0);
    // Requests made while setting up are discarded, so only the setValue calls below are counted.
    counter->count = 0;
    meter.setValue (0.5);
    meter.setValue (0.5);
    EXPECT_EQ (counter->count, 1);

    // 1.7 is stored as 1.0, giving the second request.
    meter.setValue (1.7);
    EXPECT_EQ (meter.getValue(), 1.0);
    meter.setValue (1.7); // compared before limiting: still differs from the stored 1
    EXPECT_EQ (counter->count, 3);

    // -0.2 is stored as 0 (the fourth request) and infinity as 1 (the fifth); the last call adds
    // none.
    meter.setValue (-0.2);
    EXPECT_EQ (meter.getValue(), 0.0);
    meter.setValue (std::numeric_limits<double>::infinity());
    EXPECT_EQ (meter.getValue(), 1.0);
    meter.setValue (1.0 + 1.0e-17); // within the relative epsilon of 1
    EXPECT_EQ (counter->count, 5);
}

TEST (ImageMeter, needleFrameIsTruncatedHundredthsOfTheValue)
{
    QVT::ImageMeter meter ("VUNeedle_png", QVT::Artwork::Layout::needleFrames, QVT::Artwork::Layout::meterWindow);
    // The drawn size is 275 by 86, half the frame size.
    ASSERT_EQ (meter.frameWidth, 550);
    ASSERT_EQ (meter.frameHeight, 172);

    // The needle frame is the value times 100, truncated, so 0.999 gives 99.
    const std::pair<double, int> cases[] = {{0.0, 0}, {0.25, 25}, {0.5, 50}, {0.999, 99}, {1.0, 100}};
    for (auto [value, frame] : cases)
    {
        SCOPED_TRACE (value);
        meter.setValue (value);
        EXPECT_EQ (meter.getFrameIndex(), frame);
    }

    meter.setValue (0.25);
    EXPECT_TRUE (samePixels (render (meter), expectedFrame (meter.image, 25, 172, 275, 86)));
}

TEST (Toggle, invertedChoosesWhichFrameShowsOn)
{
    const auto socket = QVT::Artwork::Layout::lampSocket;
    QVT::Toggle toggle ("Power_png", socket.getX(), socket.getY(), socket.getWidth());
    EXPECT_EQ (toggle.getBounds(), socket);
    ASSERT_EQ (toggle.frameHeight, 50);

    for (auto inverted : {false, true})
        for (auto on : {false, true})
        {
            SCOPED_TRACE (juce::String ("inverted ") + (inverted ? "true" : "false") + ", on " +
                          (on ? "true" : "false"));
            toggle.inverted = inverted;
            toggle.setToggleState (on, juce::dontSendNotification);
            // Frame 0 shows when exactly one of `on` and `inverted` is true. For example, off and
            // inverted shows frame 0.
            const auto frame = on != inverted ? 0 : 1;
            EXPECT_EQ (toggle.getFrameIndex(), frame);
            EXPECT_TRUE (samePixels (render (toggle), expectedFrame (toggle.image, frame, 50, 25, 25)));
        }
}

TEST (ImageButton, showsThePressedFrameOnlyWhileHeldDown)
{
    // Two 46-by-54 frames, red on top and blue below, drawn at half size into the 23-by-27 button.
    auto strip = juce::Image (juce::Image::ARGB, 46, 108, true);
    strip.clear ({0, 0, 46, 54}, juce::Colours::red);
    strip.clear ({0, 54, 46, 54}, juce::Colours::blue);

    juce::Component window;
    window.setBounds (0, 0, 100, 100);
    QVT::ImageButton button ({}, 1, {10, 10, 23, 27});
    // An empty name leaves the button named "ImageButton".
    EXPECT_EQ (button.getName(), "ImageButton");
    button.setImage (strip, 2);
    window.addAndMakeVisible (button);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    Mouse mouse (window);
    // In window coordinates, (20, 20) lies inside the button's 10..33 by 10..37 area.
    const auto centre = juce::Point<int> (20, 20);
    // (11, 13) is in the button's own coordinates, so it samples the drawn frame.
    EXPECT_EQ (render (button).getPixelAt (11, 13), juce::Colours::red);
    mouse.press (centre);
    EXPECT_TRUE (button.isDown());
    EXPECT_EQ (render (button).getPixelAt (11, 13), juce::Colours::blue);
    // Releasing over the button completes one click, which fires onClick once.
    mouse.release (centre);
    EXPECT_EQ (render (button).getPixelAt (11, 13), juce::Colours::red);
    EXPECT_EQ (clicks, 1);
}

TEST (TransparentButton, leavesTheArtworkVisibleAndStillTakesClicks)
{
    juce::Component window;
    window.setBounds (0, 0, 100, 100);
    QVT::TransparentButton button ("TransparentButton");
    button.setBounds (10, 10, 50, 50);
    window.addAndMakeVisible (button);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    // The button draws nothing, so the artwork behind it shows through, yet it still receives the
    // click.
    EXPECT_TRUE (samePixels (render (button), juce::Image (juce::Image::ARGB, 50, 50, true)));
    Mouse mouse (window);
    mouse.click ({30, 30});
    EXPECT_EQ (clicks, 1);
}
