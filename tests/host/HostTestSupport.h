#pragma once

#include "HostedPlugin.h"
#include "ParameterTable.h"
#include "StateDamage.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nimbrel::test
{
/** The host tests' fixture: the built plug-in of the case's format, loaded as a DAW loads it. */
class BuiltPluginTest : public ::testing::TestWithParam<PluginFormat>
{
protected:
    /** A new instance at 48 kHz and `loadBlockSize`; null, with the reason reported, when the
        binary cannot be loaded. */
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = loadBuiltPlugin (GetParam(), 48000.0, loadBlockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    int loadBlockSize = 512;
};

/** Both formats, for INSTANTIATE_TEST_SUITE_P (…, allFormats, formatTestName). */
inline const auto allFormats = ::testing::Values (PluginFormat::vst3, PluginFormat::lv2);
inline std::string formatTestName (const ::testing::TestParamInfo<PluginFormat>& info)
{
    return formatName (info.param);
}

/** The plug-in's parameter that the host lists under this name (its ID), or null. */
inline juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const char* name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}

/** Sets the parameter of that name as a host does, notifying the plug-in. */
inline void setParameter (juce::AudioPluginInstance& plugin, const char* name, float normalisedValue)
{
    if (auto* p = parameterNamed (plugin, name))
        p->setValueNotifyingHost (normalisedValue);
}

/** Processes stereo `audio` in place in blocks whose sizes come from `blocks` (the last repeats);
    `before` runs ahead of each block with the block's first sample index. */
inline void play (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, const std::vector<int>& blocks,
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

/** Stereo noise (the tests' generator, ±0.5, a seed per channel) over `from` .. `from + count`,
    silence elsewhere; over the whole length when count is negative. */
inline juce::AudioBuffer<float> noiseBuffer (int length, uint32_t seed, int from = 0, int count = -1)
{
    if (count < 0)
        count = length - from;
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto samples = noise<float> ((size_t)count, seed + (uint32_t)ch, 0.5);
        audio.copyFrom (ch, from, samples.data(), count);
    }
    return audio;
}

/** A stereo buffer of `length` samples, silent but for 0.5 at `at` in both channels. */
inline juce::AudioBuffer<float> impulseAt (int length, int at)
{
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();
    audio.setSample (0, at, 0.5f);
    audio.setSample (1, at, 0.5f);
    return audio;
}

/** A stereo buffer seen as TestSignals.h's comparisons see signals: signal[channel][sample]. */
struct BufferChannels
{
    const juce::AudioBuffer<float>& buffer;
    size_t size() const { return (size_t)buffer.getNumChannels(); }
    const float* operator[] (size_t ch) const { return buffer.getReadPointer ((int)ch); }
};

/** TestSignals.h's difference for audio buffers: a against the reference b over [from, to). */
inline Difference difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to)
{
    return difference (BufferChannels{a}, BufferChannels{b}, (size_t)from, (size_t)to);
}

/** TestSignals.h's firstDifference for audio buffers of a's length. */
inline size_t firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                               double rounding = 0.0)
{
    return firstDifference (BufferChannels{a}, BufferChannels{b}, (size_t)a.getNumSamples(), rounding);
}

/** The samples of stereo `audio` from `start` on. */
inline juce::AudioBuffer<float> samplesFrom (const juce::AudioBuffer<float>& audio, int start)
{
    juce::AudioBuffer<float> part (2, audio.getNumSamples() - start);
    for (int ch = 0; ch < 2; ++ch)
        part.copyFrom (ch, 0, audio, ch, start, part.getNumSamples());
    return part;
}

/** The values the plug-in keeps, normalised, read from the state the host stores with the project
    (JUCE's LV2 hosting shows plain values, and its VST3 hosting follows a program change in its
    parameter objects only later); -1 for a value the state lacks. */
inline std::array<float, QVT::Parameters::count> storedValues (juce::AudioPluginInstance& plugin, PluginFormat format)
{
    juce::MemoryBlock hostState, block;
    plugin.getStateInformation (hostState);
    if (format == PluginFormat::vst3)
        block = damage::vst3Component (hostState);
    else
        damage::withLv2StateText (hostState, [&] (juce::String& text) { block.fromBase64Encoding (text); });

    std::array<float, QVT::Parameters::count> values{};
    values.fill (-1.0f);
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize()))
        for (auto* param : xml->getChildIterator())
            if (const auto* parameter = QVT::Parameters::find (param->getStringAttribute ("id").toStdString()))
                values[(size_t)parameter->index] = (float)param->getDoubleAttribute ("value") /
                                                   (parameter->isChoice() ? (float)(parameter->numChoices - 1) : 1.0f);
    return values;
}

} // namespace nimbrel::test
