#pragma once

#include <juce_core/juce_core.h>

namespace nimbrel::manual
{
/** Renders the plate's impulse response at each of the ten damper settings through the processor,
    measures its decay per octave band, and writes into `folder` a decay-curve plate and a
    spectrogram plate per setting (damper-NN-decay.png, damper-NN-spectrogram.png) and the
    Markdown that shows them with the measured times (dampers.md). An empty string or the reason
    it failed. */
[[nodiscard]] juce::String writeDamperFigures (const juce::File& folder);

} // namespace nimbrel::manual
