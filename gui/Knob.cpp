/*
 * A rotary Slider whose drawing is one frame of a vertical film strip, picked from the value by
 * getFrameIndex. The optional travel curves sit between the slider's own value-to-proportion
 * mapping and the knob's travel, so dragging and the shown frame follow the same curve.
 */
#include "Knob.h"

#include "ArtworkLoader.h"

#include <cmath>

namespace QVT
{
Knob::Knob (const juce::String& imageName, int frames, juce::Rectangle<int> knobBounds, bool) :
    juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox), bounds (knobBounds),
    image (ArtworkLoader::loadPluginImage (imageName)), numFrames (frames), frameWidth (image.getWidth()),
    frameHeight (numFrames > 0 ? image.getHeight() / numFrames : 0)
{
    setBounds (bounds);
}

Knob::~Knob() = default;

void Knob::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
}

double Knob::snapValue (double attemptedValue, DragMode)
{
    return attemptedValue;
}

void Knob::setTravel (Curve proportionToTravel, Curve travelToProportion)
{
    toTravel = std::move (proportionToTravel);
    fromTravel = std::move (travelToProportion);
    repaint();
}

double Knob::valueToProportionOfLength (double value)
{
    const auto proportion = juce::Slider::valueToProportionOfLength (value);
    // The slider's own mapping, including any skew, comes first; the curve then reshapes that
    // proportion into travel.
    return toTravel ? toTravel (proportion) : proportion;
}

double Knob::proportionOfLengthToValue (double travel)
{
    // The inverse order: the curve turns travel back into a proportion before the slider maps it
    // to a value.
    return juce::Slider::proportionOfLengthToValue (fromTravel ? fromTravel (travel) : travel);
}

int Knob::getFrameIndex() const
{
    const auto minimum = getMinimum();
    const auto maximum = getMaximum();
    if (!(maximum > minimum) || numFrames < 1)
        return 0;

    // f = (N - 1) / (max - min) * (v - min): the division first, so evenly spaced choice entries
    // land on the same frames as the artwork's scale marks.
    auto frame = ((double)(numFrames - 1) / (maximum - minimum)) * (getValue() - minimum);
    if (toTravel)
        frame = (double)(numFrames - 1) * toTravel ((getValue() - minimum) / (maximum - minimum));
    // Any non-finite frame shows frame 0 instead of reaching the integer cast.
    if (!std::isfinite (frame))
        return 0;
    return juce::jlimit (0, numFrames - 1, (int)frame);
}

void Knob::paint (juce::Graphics& g)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return;

    g.drawImage (image, 0, 0, bounds.getWidth(), bounds.getHeight(), 0, getFrameIndex() * frameHeight, frameWidth,
                 frameHeight);
}

} // namespace QVT
