#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QVT
{
/** A push button drawn from a film strip: one frame while up, another while held down. The
    mouse-over state is not shown. Message thread only.
*/
class ImageButton : public juce::Button
{
public:
    ImageButton (const juce::Image& image, int numFrames, juce::Rectangle<int> bounds);
    ~ImageButton() override;

    /** Replaces the strip and its frame count, and repaints. */
    void setImage (const juce::Image& newImage, int newNumFrames);

    /** Frame shown for the given pressed state. */
    int getFrameIndex (bool isDown) const noexcept { return isDown ? downFrame : normalFrame; }

    int normalFrame = 0;
    int downFrame = 1;
    juce::Image image;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;

protected:
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageButton)
};

} // namespace QVT
