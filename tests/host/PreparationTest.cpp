// Preparation through the built plug-ins, driven as a DAW drives them: the first block after any
// preparation sounds as any later one, whatever the host restored or resent with it.

#include "ParameterTable.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nimbrel::test;

namespace
{
constexpr double rate = 48000.0;

void setParameter (juce::AudioPluginInstance& plugin, const char* name, float normalisedValue)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            p->setValueNotifyingHost (normalisedValue);
}

/** Processes the whole buffer in place in blocks of `block`. */
void process (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int block)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start,
                                       juce::jmin (block, audio.getNumSamples() - start));
        plugin.processBlock (view, midi);
    }
}

/** Stereo noise over `from` .. `from + count`, silence elsewhere. */
juce::AudioBuffer<float> noiseAt (int length, int from, int count)
{
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();
    juce::Random random (17);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = from; n < from + count; ++n)
            audio.setSample (ch, n, random.nextFloat() - 0.5f);
    return audio;
}

/** The samples of `audio` from `from` on. */
juce::AudioBuffer<float> from (const juce::AudioBuffer<float>& audio, int start)
{
    juce::AudioBuffer<float> part (2, audio.getNumSamples() - start);
    for (int ch = 0; ch < 2; ++ch)
        part.copyFrom (ch, 0, audio, ch, start, part.getNumSamples());
    return part;
}

double relativeDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double peak = 0, worst = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < b.getNumSamples(); ++n)
        {
            peak = std::max (peak, (double)std::abs (b.getSample (ch, n)));
            worst = std::max (worst, (double)std::abs (a.getSample (ch, n) - b.getSample (ch, n)));
        }
    return worst / peak;
}
} // namespace

class PluginPreparation : public ::testing::TestWithParam<PluginFormat>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = loadBuiltPlugin (GetParam(), rate, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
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
    process (*source, oneBlock, 512); // LV2 takes parameter changes inside processed blocks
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
        auto audio = noiseAt (silenceFirst + length, silenceFirst, burst);
        process (*plugin, audio, 512);
        return from (audio, silenceFirst);
    };
    const auto first = playRestored (0);
    const auto later = playRestored (silence);
    ASSERT_EQ (first.getNumSamples(), length);

    EXPECT_LT (relativeDifference (first, later), 1e-5);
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
    auto music = noiseAt (96256, 0, 96256);
    process (*resized, music, 1024);
    resized->releaseResources();
    resized->prepareToPlay (rate, 8192);
    auto afterResize = noiseAt (length, 0, 4800);
    process (*resized, afterResize, 8192);

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    setParameter (*fresh, QVT::Parameters::describe (QVT::Parameters::mix).id, 1.0f);
    fresh->prepareToPlay (rate, 8192);
    auto expected = noiseAt (length, 0, 4800);
    process (*fresh, expected, 8192);

    EXPECT_LT (relativeDifference (afterResize, expected), 1e-5);
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginPreparation, ::testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                          [] (const auto& param) { return std::string (formatName (param.param)); });
