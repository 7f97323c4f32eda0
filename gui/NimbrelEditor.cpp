#include "NimbrelProcessor.h"

// Until the product panel exists, the host shows the framework's generic editor.
juce::AudioProcessorEditor* QVT::NimbrelProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
