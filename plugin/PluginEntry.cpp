#include "NimbrelDsp.h"
#include "NimbrelEditor.h"
#include "NimbrelPlugin.h"

namespace QVT
{
std::unique_ptr<NimbrelProcessor> createNimbrelPlugin (std::unique_ptr<BaseDsp> engine)
{
    auto processor = std::make_unique<NimbrelProcessor>();
    processor->setEditorFactory ([] (BaseProcessor& owner)
                                 { return new NimbrelEditor (static_cast<NimbrelProcessor&> (owner)); });
    processor->finishCreation (std::move (engine));
    return processor;
}
} // namespace QVT

// The framework's plug-in client calls this once per instance; the caller owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return QVT::createNimbrelPlugin (std::make_unique<QVT::NimbrelDsp>()).release();
}
