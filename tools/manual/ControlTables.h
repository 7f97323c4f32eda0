#pragma once

#include <juce_core/juce_core.h>

namespace nimbrel::manual
{
/** Writes controls.md into `folder`: what the host and the editor show for the continuous controls
    at every tenth of their travel, made by the parameters' own text functions. An empty string or
    the reason it failed. */
[[nodiscard]] juce::String writeControlTables (const juce::File& folder);

} // namespace nimbrel::manual
