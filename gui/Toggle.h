#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QVT
{
/** A two-state lamp switch drawn from a two-frame strip. It paints itself (no hover or pressed
    look); a double-click counts as two clicks, so the switch ends where it started.
    Message thread only.
*/
class Toggle : public juce::ToggleButton
{
public:
    /** Loads the strip from the plug-in's artwork and occupies a square of size at (x, y). */
    Toggle (const juce::String& imageName, int x, int y, int size);
    ~Toggle() override;

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** 0 or 1: the frame shown for the current toggle state. */
    int getFrameIndex() const;

    /** false: the first frame shows the on state; true: the second frame does. */
    bool inverted = false;
    juce::Image image;
    int frameWidth = 0;
    int frameHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};

} // namespace QVT
