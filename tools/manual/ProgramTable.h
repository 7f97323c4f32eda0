#pragma once

#include <juce_core/juce_core.h>

namespace nimbrel::manual
{
/** Writes programs.md into `folder`: the factory programs with the settings each makes, in the
    texts the panel shows, and what each is for, from the programs themselves. An empty string or
    the reason it failed. */
juce::String writeProgramTable (const juce::File& folder);

} // namespace nimbrel::manual
