/*
 * Constructs the invisible button by handing its name to juce::Button.
 */
#include "TransparentButton.h"

namespace QVT
{
TransparentButton::TransparentButton (const juce::String& name) : juce::Button (name) {}

TransparentButton::~TransparentButton() = default;

} // namespace QVT
