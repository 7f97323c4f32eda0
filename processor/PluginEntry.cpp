#include "NimbrelDsp.h"
#include "NimbrelProcessor.h"

// The framework's plug-in client calls this once per instance; the caller owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new QVT::NimbrelProcessor();
    processor->finishCreation (std::make_unique<QVT::NimbrelDsp> (*processor));
    return processor;
}
