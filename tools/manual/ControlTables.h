#pragma once

#include <juce_core/juce_core.h>

namespace nimbrel::manual
{
/** Writes into `folder` control-list.md, the controls with their parameters, ranges, defaults and
    what they do, and controls.md, what the host and the editor show for the continuous controls
    at every tenth of their travel: both from the parameter table and its text functions. An empty
    string or the reason it failed. */
[[nodiscard]] juce::String writeControlTables (const juce::File& folder);

} // namespace nimbrel::manual
