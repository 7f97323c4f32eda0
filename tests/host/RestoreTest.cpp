// Restored projects through the built plug-ins, driven as DAWs drive them: a restore is heard at
// once, whether it comes before the first block or after the host has played some, and the
// damper's knobWait after a knob move does not depend on the block sizes the host sends.

#include "ParameterTable.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace nimbrel::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int knobWait = 49152; // samples a knob's damper change waits at 48 kHz
constexpr int tenth = 4800;     // a switched slot is silent this long, then fades in over a second
} // namespace

class PluginRestore : public BuiltPluginTest
{
protected:
    PluginRestore() { loadBlockSize = 1024; }

    /** A project saved by another instance: Damper 10, Mix 100 %, Pre-Delay 500 ms, or only the
        damper changed from the defaults. */
    juce::MemoryBlock project (bool damperOnly)
    {
        auto source = load();
        if (source == nullptr)
            return {};
        setParameter (*source, QVT::Parameters::describe (QVT::Parameters::damper).id, 1.0f);
        if (!damperOnly)
        {
            setParameter (*source, QVT::Parameters::describe (QVT::Parameters::mix).id, 1.0f);
            setParameter (*source, QVT::Parameters::describe (QVT::Parameters::delay).id, 1.0f);
        }
        source->prepareToPlay (rate, 1024);
        auto block = impulseAt (1024, 0);
        block.clear();
        play (*source, block, {1024}); // LV2 takes parameter changes inside processed blocks
        juce::MemoryBlock state;
        source->getStateInformation (state);
        return state;
    }

    /** Runs ahead of a block with the instance and the block's first sample index. */
    using Change = std::function<void (juce::AudioPluginInstance&, int)>;

    /** The shared stereo noise played through a fresh instance prepared for the largest of
        `blocks` (see play); unprocessed when the instance cannot be loaded. */
    juce::AudioBuffer<float> playNoise (int length, const std::vector<int>& blocks, const Change& change)
    {
        auto audio = noiseBuffer (length, 23);
        auto plugin = load();
        if (plugin == nullptr)
            return audio;
        plugin->prepareToPlay (rate, *std::max_element (blocks.begin(), blocks.end()));
        play (*plugin, audio, blocks, [&] (int start) { change (*plugin, start); });
        return audio;
    }
};

// Prepared, one block of silence with the defaults, then the project (as Ardour does with an LV2
// when a session opens): the impulse sounds as from an instance that had the project first.
TEST_P (PluginRestore, restoreAfterTheFirstBlockSoundsAsIfRestoredFirst)
{
    const auto state = project (false);
    const int length = 72000;

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int)state.getSize());
    fresh->prepareToPlay (rate, 1024);
    auto expected = impulseAt (length, 0);
    play (*fresh, expected, {1024});

    auto late = load();
    ASSERT_NE (late, nullptr);
    late->prepareToPlay (rate, 1024);
    auto audio = impulseAt (1024 + length, 1024);
    play (*late, audio, {1024},
          [&] (int start)
          {
              if (start == 1024)
                  late->setStateInformation (state.getData(), (int)state.getSize());
          });
    const auto heard = samplesFrom (audio, 1024);

    const auto d = difference (heard, expected, 0, length);
    ASSERT_GT (d.peak, 0.01);
    EXPECT_LT (d.relative(), 1e-5) << "difference " << juce::Decibels::gainToDecibels (d.relative(), -300.0)
                                   << " dB of the peak";
    EXPECT_EQ (heard.getMagnitude (0, 24000), 0.0f) << "nothing before the restored pre-delay, no dry signal";
}

// A project restored while reverberation sounds switches the damper at once, exactly as a knob
// turned one wait earlier, and the switch does not click.
TEST_P (PluginRestore, restoreWhileReverberationSoundsSwitchesWithoutTheWait)
{
    const auto state = project (true);
    const int at = 200 * 512, length = at + tenth + 48000 + 4800;
    auto run = [&] (const Change& change) { return playNoise (length, {512}, change); };
    const auto plain = run ([] (auto&, int) {});
    const auto restored = run (
        [&] (juce::AudioPluginInstance& p, int start)
        {
            if (start == at)
                p.setStateInformation (state.getData(), (int)state.getSize());
        });
    const auto turned = run (
        [&] (juce::AudioPluginInstance& p, int start)
        {
            if (start == at - knobWait)
                setParameter (p, QVT::Parameters::describe (QVT::Parameters::damper).id, 1.0f);
        });

    EXPECT_EQ (firstDifference (restored, turned), none);
    // The new slot is silent for a tenth of a second: until then the old one sounds as before, to
    // float rounding.
    const auto later = difference (restored, plain, at + tenth + 24000, length).largest;
    EXPECT_GE (firstDifference (restored, plain), (size_t)at);
    EXPECT_LT (difference (restored, plain, at, at + tenth + 1).largest, 1e-6 * later);
    // No click: the first millisecond of the new slot stays far below what it makes a second later.
    EXPECT_LT (difference (restored, plain, 0, at + tenth + 48).largest, 0.002 * later);
}

// A knob's damper change waits as many samples when the host changes its block size meanwhile.
TEST_P (PluginRestore, damperWaitLastsTheSameSamplesWhenTheBlockSizeChanges)
{
    const int at = 8192, length = at + knobWait + tenth + 2400;
    const std::vector<int> blocks{8192, 1024, 1024, 1024, 1024, 1024, 1024, 8192};
    auto run = [&] (bool turn)
    {
        return playNoise (length, blocks,
                          [&] (juce::AudioPluginInstance& p, int start)
                          {
                              if (turn && start == at)
                                  setParameter (p, QVT::Parameters::describe (QVT::Parameters::damper).id, 1.0f);
                          });
    };
    // The switch sums the fading slots, which rounds differently from the one slot before it; the
    // new slot fades in from zero, so it passes that rounding a few samples after it starts.
    const auto heard = firstDifference (run (true), run (false), 1e-6), expected = (size_t)(at + knobWait + tenth + 1);
    EXPECT_GE (heard, expected);
    EXPECT_LT (heard, expected + 48) << "the wait ended " << heard - expected << " samples late";
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginRestore, allFormats, formatTestName);
