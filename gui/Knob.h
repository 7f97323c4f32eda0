#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace QVT
{
/** A rotary control that shows one frame of a film strip for its value instead of drawing itself.

    The frame is chosen linearly over the knob's travel, so a strip of N frames puts frame 0 at
    the minimum and frame N - 1 at the maximum. The travel follows the value's place in the range
    unless a curve is set (setTravel): dragging, the wheel and the frame then follow the curve,
    while the attached parameter keeps its own values. Drag mode and sensitivity are set from outside
    (the settings menu) through the slider's own style and drag-sensitivity settings.
    Message thread only.
*/
class Knob : public juce::Slider
{
public:
    /** Loads the strip from the plug-in's artwork by resource name; the last argument is unused. */
    Knob (const juce::String& imageName, int numFrames, juce::Rectangle<int> bounds, bool unused);
    ~Knob() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    /** Values snap only to what the attached parameter's range allows. */
    double snapValue (double attemptedValue, DragMode dragMode) override;

    /** Maps the value's proportion of the range (0..1) to the knob's travel (0..1), and back. */
    using Curve = std::function<double (double)>;
    void setTravel (Curve proportionToTravel, Curve travelToProportion);

    double valueToProportionOfLength (double value) override;
    double proportionOfLengthToValue (double proportion) override;

    /** Index of the strip frame shown for the current value. */
    int getFrameIndex() const;

    juce::Rectangle<int> bounds;
    juce::Image image;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;

private:
    Curve toTravel, fromTravel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace QVT
