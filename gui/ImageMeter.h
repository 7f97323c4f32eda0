#pragma once

#include "Meter.h"

namespace QVT
{
/** A needle meter drawn from a film strip: frame 0 at value 0, the last frame at value 1. */
class ImageMeter : public Meter
{
public:
    /** Loads the strip from the plug-in's artwork by resource name. */
    ImageMeter (const juce::String& imageName, int numFrames, juce::Rectangle<int> bounds);
    ~ImageMeter() override;

    void paint (juce::Graphics& g) override;

    /** Index of the strip frame shown for the current value. */
    int getFrameIndex() const noexcept;

    juce::Image image;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageMeter)
};

} // namespace QVT
