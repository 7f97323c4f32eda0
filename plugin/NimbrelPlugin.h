#pragma once

#include "BaseDsp.h"
#include "NimbrelProcessor.h"

#include <memory>

namespace QVT
{
/** The plug-in as its creation function makes it: the processor driving the given engine, with
    the product's editor. Tests give it a stand-in engine. */
std::unique_ptr<NimbrelProcessor> createNimbrelPlugin (std::unique_ptr<BaseDsp> engine);

} // namespace QVT

/** The framework's plug-in client calls this once per instance; the caller owns the result. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
