// Restored projects through the built plug-ins, driven as DAWs drive them: a restore is heard at
// once, whether it comes before the first block or after the host has played some, and the
// damper's knobWait after a knob move does not depend on the block sizes the host sends.

#include "ParameterTable.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace nimbrel::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int knobWait = 49152; // samples a knob's damper change waits at 48 kHz
constexpr int tenth = 4800;     // a switched slot is silent this long, then fades in over a second

void setParameter (juce::AudioPluginInstance& plugin, const char* name, float normalisedValue)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            p->setValueNotifyingHost (normalisedValue);
}

/** Processes `audio` in place in blocks whose sizes come from `blocks` (the last repeats);
    `before` runs ahead of each block with the block's first sample index. */
void play (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, const std::vector<int>& blocks,
           const std::function<void (int)>& before = {})
{
    juce::MidiBuffer midi;
    int start = 0;
    for (size_t k = 0; start < audio.getNumSamples(); ++k)
    {
        const int n = juce::jmin (blocks[juce::jmin (k, blocks.size() - 1)], audio.getNumSamples() - start);
        if (before)
            before (start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, n);
        plugin.processBlock (view, midi);
        start += n;
    }
}

juce::AudioBuffer<float> impulseAt (int length, int at)
{
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();
    audio.setSample (0, at, 0.5f);
    audio.setSample (1, at, 0.5f);
    return audio;
}

juce::AudioBuffer<float> noise (int length)
{
    juce::AudioBuffer<float> audio (2, length);
    juce::Random random (23);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < length; ++n)
            audio.setSample (ch, n, random.nextFloat() - 0.5f);
    return audio;
}

/** Largest |a − b| over [from, to) of both channels, and the peak of |b| there. */
std::pair<double, double> difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from,
                                      int to)
{
    double worst = 0, peak = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int n = from; n < to; ++n)
        {
            worst = std::max (worst, (double)std::abs (a.getSample (ch, n) - b.getSample (ch, n)));
            peak = std::max (peak, (double)std::abs (b.getSample (ch, n)));
        }
    return {worst, peak};
}

/** The first sample at which a and b differ by more than `rounding`, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float rounding = 0.0f)
{
    for (int n = 0; n < a.getNumSamples(); ++n)
        for (int ch = 0; ch < 2; ++ch)
            if (std::abs (a.getSample (ch, n) - b.getSample (ch, n)) > rounding)
                return n;
    return -1;
}
} // namespace

class PluginRestore : public ::testing::TestWithParam<PluginFormat>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = loadBuiltPlugin (GetParam(), rate, 1024, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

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
    juce::AudioBuffer<float> heard (2, length);
    for (int ch = 0; ch < 2; ++ch)
        heard.copyFrom (ch, 0, audio, ch, 1024, length);

    const auto [worst, peak] = difference (heard, expected, 0, length);
    ASSERT_GT (peak, 0.01);
    EXPECT_LT (worst / peak, 1e-5) << "difference " << juce::Decibels::gainToDecibels (worst / peak, -300.0)
                                   << " dB of the peak";
    EXPECT_EQ (heard.getMagnitude (0, 24000), 0.0f) << "nothing before the restored pre-delay, no dry signal";
}

// A project restored while reverberation sounds switches the damper at once, exactly as a knob
// turned one wait earlier, and the switch does not click.
TEST_P (PluginRestore, restoreWhileReverberationSoundsSwitchesWithoutTheWait)
{
    const auto state = project (true);
    const int at = 200 * 512, length = at + tenth + 48000 + 4800;
    auto run = [&] (const std::function<void (juce::AudioPluginInstance&, int)>& change)
    {
        auto audio = noise (length);
        auto plugin = load();
        if (plugin == nullptr)
            return audio;
        plugin->prepareToPlay (rate, 512);
        play (*plugin, audio, {512}, [&] (int start) { change (*plugin, start); });
        return audio;
    };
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

    EXPECT_EQ (firstDifference (restored, plain), at + tenth + 1);
    EXPECT_EQ (firstDifference (restored, turned), -1);
    // No click: the first millisecond of the new slot stays far below what it makes a second later.
    const auto later = difference (restored, plain, at + tenth + 24000, length).first;
    EXPECT_LT (difference (restored, plain, 0, at + tenth + 48).first, 0.002 * later);
}

// A knob's damper change waits as many samples when the host changes its block size meanwhile.
TEST_P (PluginRestore, damperWaitLastsTheSameSamplesWhenTheBlockSizeChanges)
{
    const int at = 8192, length = at + knobWait + tenth + 2400;
    const std::vector<int> blocks{8192, 1024, 1024, 1024, 1024, 1024, 1024, 8192};
    auto run = [&] (bool turn)
    {
        auto audio = noise (length);
        auto plugin = load();
        if (plugin == nullptr)
            return audio;
        plugin->prepareToPlay (rate, 8192);
        play (*plugin, audio, blocks,
              [&] (int start)
              {
                  if (turn && start == at)
                      setParameter (*plugin, QVT::Parameters::describe (QVT::Parameters::damper).id, 1.0f);
              });
        return audio;
    };
    // The switch sums the fading slots, which rounds differently from the one slot before it; the
    // new slot fades in from zero, so it passes that rounding a few samples after it starts.
    const auto heard = firstDifference (run (true), run (false), 1e-6f), expected = at + knobWait + tenth + 1;
    EXPECT_GE (heard, expected);
    EXPECT_LT (heard, expected + 48) << "the wait ended " << heard - expected << " samples late";
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginRestore, ::testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                          [] (const auto& param) { return std::string (formatName (param.param)); });
