// Projects and preset files saved by the previous release (3.0.0 as released, before Bass Cut's
// text became its filter's corner) open and sound exactly as they did: the stored values are the
// same, only the numbers shown for Bass Cut changed.
//
// tests/data/previous-release/ holds what that release wrote: a VST3 and an LV2 project (the state
// blocks JUCE's hosting stores), an exported preset listing, and what the release played after
// restoring the project (render.f32: float samples, channel after channel). To write them again
// from a release's bundles (VST3/NIMBREL.vst3 and LV2/NIMBREL.lv2 in one folder), run this test
// with NIMBREL_WRITE_FIXTURES_FROM=<that folder>; the preset listing is written in the release's
// format by hand.

#include "BaseEditor.h"
#include "HostRig.h"
#include "HostTestSupport.h"
#include "MessagePump.h"
#include "ParameterTable.h"
#include "StateDamage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

using namespace nimbrel::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int renderLength = 8 * blockSize;

const juce::File fixtures (NIMBREL_TEST_DATA "/previous-release");

/** What the project holds, normalised: Bass Cut 0.5 (shown as "100.0 Hz" then, cutting at 505 Hz),
    Damper 8, Pre-Delay 12.22 ms, Mix 40 %, Power on. */
constexpr std::array<float, QVT::Parameters::count> saved{1.0f, 0.5f, 7.0f / 9.0f, 0.6f, 0.4f};

const char* projectName (PluginFormat format)
{
    return format == PluginFormat::vst3 ? "vst3-project.bin" : "lv2-project.bin";
}

juce::AudioBuffer<float> input()
{
    return noiseBuffer (renderLength, 11, 0, 400);
}

/** Restores the project before the first block and plays the input, as a reopened session does. */
juce::AudioBuffer<float> playRestored (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& project)
{
    plugin.prepareToPlay (rate, blockSize);
    plugin.setStateInformation (project.getData(), (int)project.getSize());
    auto audio = input();
    play (plugin, audio, {blockSize});
    return audio;
}

juce::AudioBuffer<float> readRender()
{
    juce::MemoryBlock bytes;
    fixtures.getChildFile ("render.f32").loadFileAsData (bytes);
    juce::AudioBuffer<float> audio (2, renderLength);
    if (bytes.getSize() != (size_t)(2 * renderLength) * sizeof (float))
        return {};
    for (int ch = 0; ch < 2; ++ch)
        std::memcpy (audio.getWritePointer (ch), (const float*)bytes.getData() + ch * renderLength,
                     (size_t)renderLength * sizeof (float));
    return audio;
}

void expectSameSound (const juce::AudioBuffer<float>& played, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ (expected.getNumSamples(), renderLength) << "render.f32 is missing or damaged";
    ASSERT_EQ (played.getNumSamples(), renderLength);
    float largest = 0.0f, peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < renderLength; ++i)
        {
            largest = std::max (largest, std::abs (played.getSample (ch, i) - expected.getSample (ch, i)));
            peak = std::max (peak, std::abs (expected.getSample (ch, i)));
        }
    EXPECT_GT (peak, 0.01f);
    EXPECT_LE (largest, 1e-6f);
}

/** Writes the fixtures from a release's bundles: the VST3 project from values a host sets, the LV2
    project from the same values restored into the release's LV2 plug-in, and the VST3's render. */
void writeFixtures (const juce::File& release)
{
    const auto vst3 = release.getChildFile ("VST3/NIMBREL.vst3"), lv2 = release.getChildFile ("LV2/NIMBREL.lv2");
    fixtures.createDirectory();
    juce::String error;
    juce::MemoryBlock vst3Project, lv2Project;
    juce::AudioBuffer<float> silence (2, blockSize);
    {
        auto plugin = loadPluginFrom (PluginFormat::vst3, vst3, rate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (rate, blockSize);
        for (const auto& parameter : QVT::Parameters::table)
            setParameter (*plugin, parameter.id, saved[(size_t)parameter.index]);
        play (*plugin, silence, {blockSize});
        plugin->getStateInformation (vst3Project);
    }
    {
        auto plugin = loadPluginFrom (PluginFormat::lv2, lv2, rate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (rate, blockSize);
        juce::MemoryBlock defaults, block;
        plugin->getStateInformation (defaults);
        const auto component = damage::vst3Component (vst3Project);
        auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int)component.getSize());
        ASSERT_NE (xml, nullptr);
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        const auto restored =
            damage::withLv2StateText (defaults, [&] (juce::String& text) { text = block.toBase64Encoding(); });
        plugin->setStateInformation (restored.getData(), (int)restored.getSize());
        play (*plugin, silence, {blockSize});
        plugin->getStateInformation (lv2Project);
    }
    ASSERT_TRUE (fixtures.getChildFile (projectName (PluginFormat::vst3))
                     .replaceWithData (vst3Project.getData(), vst3Project.getSize()));
    ASSERT_TRUE (fixtures.getChildFile (projectName (PluginFormat::lv2))
                     .replaceWithData (lv2Project.getData(), lv2Project.getSize()));

    auto fresh = loadPluginFrom (PluginFormat::vst3, vst3, rate, blockSize, error);
    ASSERT_NE (fresh, nullptr) << error;
    const auto render = playRestored (*fresh, vst3Project);
    juce::MemoryOutputStream out;
    for (int ch = 0; ch < 2; ++ch)
        out.write (render.getReadPointer (ch), (size_t)renderLength * sizeof (float));
    ASSERT_TRUE (fixtures.getChildFile ("render.f32").replaceWithData (out.getData(), out.getDataSize()));
}

class PreviousRelease : public BuiltPluginTest
{
};
} // namespace

// The release's project, restored before the first block, holds the same values and plays what
// the release played.
TEST_P (PreviousRelease, projectOpensWithItsValuesAndSound)
{
    if (const auto release = juce::SystemStats::getEnvironmentVariable ("NIMBREL_WRITE_FIXTURES_FROM", {});
        release.isNotEmpty() && GetParam() == PluginFormat::vst3)
        writeFixtures (juce::File (release));

    juce::MemoryBlock project;
    ASSERT_TRUE (fixtures.getChildFile (projectName (GetParam())).loadFileAsData (project));
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto played = playRestored (*plugin, project);
    const auto values = storedValues (*plugin, GetParam());
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (values[i], saved[i], 1e-6f) << QVT::Parameters::table[i].id;
    expectSameSound (played, readRender());

    // What changed is the text: the corner the filter always cut at.
    auto* bassCut = parameterNamed (*plugin, "BassCut");
    ASSERT_NE (bassCut, nullptr);
    EXPECT_EQ (bassCut->getCurrentValueAsText(), GetParam() == PluginFormat::vst3 ? "505.0 Hz" : "505");
}

INSTANTIATE_TEST_SUITE_P (Formats, PreviousRelease, allFormats, formatTestName);

// The release's exported listing, loaded through "Load Preset...", sets the same values and plays
// as the project did.
TEST (PreviousReleasePreset, listingLoadsWithItsValuesAndSound)
{
    QVT::HostRig rig;
    rig.prepare (rate, blockSize);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (rig.getProcessor().createEditor());
        auto* panel = dynamic_cast<QVT::BaseEditor*> (editor.get());
        ASSERT_NE (panel, nullptr);
        panel->commands.loadPresetFrom (fixtures.getChildFile ("preset.h"));
    }
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ (rig.getParameter ((int)i), saved[i]) << QVT::Parameters::table[i].id;
    auto audio = input();
    rig.process (audio);
    expectSameSound (audio, readRender());
}
