// Preparation through the built plug-ins, driven as a DAW drives them: the first block after any
// preparation sounds as any later one, whatever the host restored or resent with it.

#include "ParameterTable.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nimbrel::test;

namespace
{
constexpr double rate = 48000.0;
} // namespace

class PluginPreparation : public BuiltPluginTest
{
};

TEST_P (PluginPreparation, restoredProjectSoundsFromTheFirstBlockAsAfterSecondsOfPlaying)
{
    // Longest tail, full mix, longest pre-delay (500 ms), saved by one instance.
    auto source = load();
    ASSERT_NE (source, nullptr);
    setParameter (*source, QVT::Parameters::describe (QVT::Parameters::damper).id, 1.0f);
    setParameter (*source, QVT::Parameters::describe (QVT::Parameters::mix).id, 1.0f);
    setParameter (*source, QVT::Parameters::describe (QVT::Parameters::delay).id, 1.0f);
    source->prepareToPlay (rate, 512);
    juce::AudioBuffer<float> oneBlock (2, 512);
    oneBlock.clear();
    play (*source, oneBlock, {512}); // LV2 takes parameter changes inside processed blocks
    juce::MemoryBlock project;
    source->getStateInformation (project);

    // Noise from the first sample; long enough that a switch when the damper's wait ends is heard.
    const int length = 72000, burst = 4800, silence = 96256;
    auto playRestored = [&] (int silenceFirst)
    {
        auto plugin = load();
        if (plugin == nullptr)
            return juce::AudioBuffer<float>();
        plugin->setStateInformation (project.getData(), (int)project.getSize());
        plugin->prepareToPlay (rate, 512);
        auto audio = noiseBuffer (silenceFirst + length, 17, silenceFirst, burst);
        play (*plugin, audio, {512});
        return samplesFrom (audio, silenceFirst);
    };
    const auto first = playRestored (0);
    const auto later = playRestored (silence);
    ASSERT_EQ (first.getNumSamples(), length);

    EXPECT_LT (difference (first, later, 0, length).relative(), 1e-5);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (first.getMagnitude (ch, 0, 24000), 0.0f) << "nothing before the pre-delay, no dry signal";
    EXPECT_GT (first.getMagnitude (0, 24000, length - 24000), 0.01f);
}

TEST_P (PluginPreparation, changedBlockSizeSoundsLikeAFreshInstance)
{
    // A DAW bouncing a track: two seconds played at 1024, then prepared again with 8192-sample blocks.
    const int length = 144000;
    auto resized = load();
    ASSERT_NE (resized, nullptr);
    setParameter (*resized, QVT::Parameters::describe (QVT::Parameters::mix).id, 1.0f);
    resized->prepareToPlay (rate, 1024);
    auto music = noiseBuffer (96256, 17, 0, 96256);
    play (*resized, music, {1024});
    resized->releaseResources();
    resized->prepareToPlay (rate, 8192);
    auto afterResize = noiseBuffer (length, 17, 0, 4800);
    play (*resized, afterResize, {8192});

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    setParameter (*fresh, QVT::Parameters::describe (QVT::Parameters::mix).id, 1.0f);
    fresh->prepareToPlay (rate, 8192);
    auto expected = noiseBuffer (length, 17, 0, 4800);
    play (*fresh, expected, {8192});

    EXPECT_LT (difference (afterResize, expected, 0, length).relative(), 1e-5);
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginPreparation, allFormats, formatTestName);
