#include "Toggle.h"

#include "ArtworkLoader.h"

namespace QVT
{
Toggle::Toggle (const juce::String& imageName, int x, int y, int size) :
    image (ArtworkLoader::loadPluginImage (imageName)), frameWidth (image.getWidth()),
    frameHeight (image.getHeight() / 2)
{
    setBounds (x, y, size, size);
}

Toggle::~Toggle() = default;

void Toggle::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The two clicks of a double-click already flipped the switch twice; this only presses it.
    juce::Button::mouseDown (e);
}

int Toggle::getFrameIndex() const
{
    return getToggleState() != inverted ? 0 : 1;
}

void Toggle::paint (juce::Graphics& g)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return;

    g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, getFrameIndex() * frameHeight, frameWidth, frameHeight);
}

} // namespace QVT
