/*
 * Replays every stored seed and kept crash input of each fuzz target through its entry function in
 * an ordinary test run. Each instance of the parameterised test gets one name and function pair.
 * The name picks the input folder under both corpus and regressions and also names the test
 * instance. The target's return value is not checked, so a failure shows only as the abort the
 * target itself raises.
 */
#include "FuzzTargets.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <iostream>

namespace
{
struct FuzzTarget
{
    // Folder name under fuzz/corpus and fuzz/regressions, and the test instance's name suffix.
    const char* name;
    // Entry point that takes the raw input bytes and their count.
    int (*function) (const std::uint8_t*, std::size_t);
};

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget>
{
};

// Every seed and every crash input a fuzzing run kept must pass the target's invariants; a broken
// invariant aborts the test binary with the target's message after the file's name.
TEST_P (FuzzReplay, seedsAndKeptCrashInputsPassTheInvariants)
{
    int replayed = 0;
    for (auto* folder : {"corpus", "regressions"})
    {
        const juce::File dir (juce::String (NIMBREL_SOURCE_DIR) + "/fuzz/" + folder + "/" + GetParam().name);
        for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFiles))
        {
            // Dot-files are not inputs and are skipped.
            if (entry.getFile().getFileName().startsWithChar ('.'))
                continue;
            juce::MemoryBlock input;
            ASSERT_TRUE (entry.getFile().loadFileAsData (input));
            // Printed before the call, so when a target aborts, the last line names the input that
            // broke it.
            std::cerr << "replaying " << entry.getFile().getFullPathName() << std::endl;
            GetParam().function (static_cast<const std::uint8_t*> (input.getData()), input.getSize());
            ++replayed;
        }
    }
    // Counts over both folders, so a target whose folders hold no files fails instead of passing
    // with nothing replayed.
    EXPECT_GT (replayed, 0) << "no seed corpus for " << GetParam().name;
}

// The lambda names each instance after its target, as in
// Targets/FuzzReplay.seedsAndKeptCrashInputsPassTheInvariants/plugin_state.
INSTANTIATE_TEST_SUITE_P (Targets, FuzzReplay,
                          ::testing::Values (FuzzTarget{"plugin_state", nimbrel::fuzz::pluginState},
                                             FuzzTarget{"settings_file", nimbrel::fuzz::settingsFile},
                                             FuzzTarget{"preset_file", nimbrel::fuzz::presetFile},
                                             FuzzTarget{"renderer_arguments", nimbrel::fuzz::rendererArguments},
                                             FuzzTarget{"vst3_state", nimbrel::fuzz::vst3State},
                                             FuzzTarget{"lv2_state", nimbrel::fuzz::lv2State}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace
