/*
 * A Meter that paints one frame of a vertically stacked film strip loaded from the artwork, picked
 * from the stored value.
 */
#include "ImageMeter.h"

#include "ArtworkLoader.h"

namespace QVT
{
ImageMeter::ImageMeter (const juce::String& imageName, int frames, juce::Rectangle<int> bounds) :
    Meter (bounds), image (ArtworkLoader::loadPluginImage (imageName)), numFrames (frames),
    frameWidth (image.getWidth()), frameHeight (numFrames > 0 ? image.getHeight() / numFrames : 0)
{
    setBounds (bounds);
    value = 0.0;
}

ImageMeter::~ImageMeter() = default;

int ImageMeter::getFrameIndex() const noexcept
{
    if (numFrames < 1)
        return 0;
    // value is already limited to 0..1, so the index stays within the strip.
    const auto x = (double)(float)(numFrames - 1) * value;
    // Truncation: with 31 frames and value 0.5, x is 15.0 and frame 15 shows; only a value of
    // exactly 1 reaches frame 30.
    return juce::jlimit (0, numFrames - 1, (int)x);
}

void ImageMeter::paint (juce::Graphics& g)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return;

    g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, getFrameIndex() * frameHeight, frameWidth, frameHeight);
}

} // namespace QVT
