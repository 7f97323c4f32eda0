#pragma once

#include <cstddef>
#include <cstdint>

namespace nimbrel::fuzz
{
/** The fuzzed entry points. Each takes one arbitrary input, must survive it, and aborts with a
    message on stderr when an invariant breaks, so that libFuzzer keeps the input as a crash.
    The replay test in tests/robustness runs the same functions over the seed corpora and every
    crash input kept in fuzz/regressions. */

/** The host hands the plug-in a stored state block (setStateInformation). */
int pluginState (const std::uint8_t* data, std::size_t size);

/** The editor reads the user's settings file (EditorSettings::load). */
int settingsFile (const std::uint8_t* data, std::size_t size);

/** The renderer parses its command line; the input holds one argument per line. */
int rendererArguments (const std::uint8_t* data, std::size_t size);

/** A host restores a VST3 component state: the input, as the built VST3 binary's component
    bytes (the plug-in's block and the wrapper's trailer), through JUCE's VST3 hosting. */
int vst3State (const std::uint8_t* data, std::size_t size);

/** A host restores an LV2 state: the input, as the text of the wrapper's state property in the
    state document, through JUCE's LV2 hosting of the built LV2 binary. */
int lv2State (const std::uint8_t* data, std::size_t size);

/** Load the built binaries once, before fuzzing starts, so the fuzzer sees their coverage. */
void loadVst3Plugin();
void loadLv2Plugin();

} // namespace nimbrel::fuzz
