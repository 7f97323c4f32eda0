/*
 * A Button that paints itself by copying one frame of a vertical film strip, chosen by
 * getFrameIndex from the pressed state, stretched over its bounds.
 */
#include "ImageButton.h"

namespace QVT
{
ImageButton::ImageButton (const juce::Image& newImage, int newNumFrames, juce::Rectangle<int> bounds) :
    juce::Button ("ImageButton")
{
    setBounds (bounds);
    setImage (newImage, newNumFrames);
}

ImageButton::~ImageButton() = default;

void ImageButton::setImage (const juce::Image& newImage, int newNumFrames)
{
    image = newImage;
    numFrames = newNumFrames;
    frameWidth = image.getWidth();
    // Frames stack vertically: a 200-pixel-tall strip of 2 frames gives 100-pixel frames; zero
    // frames leaves frameHeight 0 and painting off.
    frameHeight = numFrames > 0 ? image.getHeight() / numFrames : 0;
    repaint();
}

void ImageButton::paintButton (juce::Graphics& g, bool, bool isDown)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return;

    const auto frame = getFrameIndex (isDown);
    g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, frame * frameHeight, frameWidth, frameHeight);
}

} // namespace QVT
