#include "ParameterTable.h"
#include "HostedPlugin.h"
#include "StateDamage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace nimbrel::test;

namespace
{
// LV2 exchanges parameter changes with the plug-in inside processed blocks.
bool runBlocksWithFiniteOutput (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    bool finite = true;
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                finite = finite && std::isfinite (buffer.getSample (ch, i));
    }
    return finite;
}

juce::String parameterValues (juce::AudioPluginInstance& plugin)
{
    juce::StringArray values;
    for (auto* p : plugin.getParameters())
        values.add (p->getName (64) + "=" + juce::String (p->getValue()));
    return values.joinIntoString (",");
}

struct DamageCase
{
    const char* name;
    PluginFormat format;
    juce::MemoryBlock (*damage) (const juce::MemoryBlock& hostState);
};

class DamagedState : public ::testing::TestWithParam<DamageCase>
{
};

// A host restores a damaged copy of the plug-in's own state, as from a project file that a disk
// error or a truncated download changed: the plug-in refuses it, keeps the settings it had and
// goes on playing. The damage hits the state where the format's wrapper reads it first: the VST3
// wrapper's trailer and the LV2 state text.
TEST_P (DamagedState, isRefusedAndThePluginKeepsItsSettings)
{
    juce::String error;
    auto plugin = loadBuiltPlugin (GetParam().format, 48000.0, 64, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (48000.0, 64);
    // Values away from the defaults, and on Damper's steps, so that the host's copy is exact.
    for (auto* p : plugin->getParameters())
        if (p->getName (64) == QVT::Parameters::describe (QVT::Parameters::damper).id ||
            p->getName (64) == QVT::Parameters::describe (QVT::Parameters::mix).id)
            p->setValueNotifyingHost (
                p->getName (64) == QVT::Parameters::describe (QVT::Parameters::damper).id ? 1.0f : 0.75f);
    ASSERT_TRUE (runBlocksWithFiniteOutput (*plugin));

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto before = parameterValues (*plugin);

    const auto damaged = GetParam().damage (saved);
    ASSERT_NE (damaged, saved) << "the case leaves the state as it was";
    plugin->setStateInformation (damaged.getData(), (int)damaged.getSize());

    EXPECT_TRUE (runBlocksWithFiniteOutput (*plugin));
    EXPECT_EQ (parameterValues (*plugin), before);
    plugin->releaseResources();
}

using namespace nimbrel::test::damage;

constexpr int intMax = std::numeric_limits<int>::max();

// The wrapper's private data (a tree holding the bypass flag) with counts that cannot fit in it.
void writeHugePropertyCount (juce::MemoryOutputStream& out)
{
    out.writeString ("JUCEPrivateData");
    out.writeCompressedInt (intMax); // properties; one follows
    out.writeString ("Bypass");
    out.writeCompressedInt (1);
    out.writeByte (3);          // false
    out.writeCompressedInt (0); // children
}

void writeHugeArrayCount (juce::MemoryOutputStream& out)
{
    out.writeString ("JUCEPrivateData");
    out.writeCompressedInt (1);
    out.writeString ("Bypass");
    out.writeCompressedInt (6); // array marker, count
    out.writeByte (7);
    out.writeCompressedInt (intMax);
}

void writeDeepNesting (juce::MemoryOutputStream& out)
{
    out.writeString ("JUCEPrivateData");
    for (int depth = 0; depth < 200000; ++depth)
    {
        out.writeCompressedInt (0); // properties
        out.writeCompressedInt (1); // children
        out.writeString ("t");
    }
    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, DamagedState,
    ::testing::Values (
        // The fault first seen in a host: the trailer's size field names far more data than there is.
        DamageCase{"vst3TrailerSizeFarTooLarge", PluginFormat::vst3,
                   [] (const auto& s) { return withVst3TrailerSize (s, 0x00007fffffff0000ull); }},
        DamageCase{"vst3TrailerSizeOnePastTheData", PluginFormat::vst3,
                   [] (const auto& s) { return withVst3TrailerSize (s, vst3TrailerSizeLimit (s) + 1); }},
        DamageCase{"vst3TrailerSizeAllOnes", PluginFormat::vst3,
                   [] (const auto& s) { return withVst3TrailerSize (s, ~0ull); }},
        DamageCase{"vst3TrailerMarkerCutShort", PluginFormat::vst3,
                   [] (const auto& s) { return withVst3Component (s, [] (auto& c) { c.setSize (c.getSize() - 1); }); }},
        DamageCase{"vst3CutInHalf", PluginFormat::vst3,
                   [] (const auto& s) { return withVst3Component (s, [] (auto& c) { c.setSize (c.getSize() / 2); }); }},
        // The private data with counts that cannot fit in it, or nested without end.
        DamageCase{"vst3PrivateDataPropertyCountHuge", PluginFormat::vst3,
                   [] (const auto& s) { return withVst3PrivateData (s, writeHugePropertyCount); }},
        DamageCase{"vst3PrivateDataArrayCountHuge", PluginFormat::vst3,
                   [] (const auto& s) { return withVst3PrivateData (s, writeHugeArrayCount); }},
        DamageCase{"vst3PrivateDataNestedDeeply", PluginFormat::vst3,
                   [] (const auto& s) { return withVst3PrivateData (s, writeDeepNesting); }},
        DamageCase{"lv2StateCountFarTooLarge", PluginFormat::lv2,
                   [] (const auto& s)
                   {
                       return withLv2StateText (
                           s, [] (auto& text) { text = "999999999" + text.fromFirstOccurrenceOf (".", true, false); });
                   }},
        DamageCase{"lv2StateCountNegative", PluginFormat::lv2,
                   [] (const auto& s) {
                       return withLv2StateText (s, [] (auto& text)
                                                { text = "-3" + text.fromFirstOccurrenceOf (".", true, false); });
                   }},
        DamageCase{"lv2StateCodeCutShort", PluginFormat::lv2,
                   [] (const auto& s) {
                       return withLv2StateText (s, [] (auto& text)
                                                { text = text.dropLastCharacters (text.length() / 3); });
                   }},
        DamageCase{"lv2StateCodeWithForeignCharacters", PluginFormat::lv2,
                   [] (const auto& s) {
                       return withLv2StateText (s, [] (auto& text)
                                                { text = text.replaceSection (text.length() / 2, 2, "%!"); });
                   }},
        DamageCase{"lv2StateEmpty", PluginFormat::lv2,
                   [] (const auto& s) { return withLv2StateText (s, [] (auto& text) { text = {}; }); }},
        DamageCase{"lv2StateAnInteger", PluginFormat::lv2,
                   [] (const auto& s)
                   { return withLv2StateLiteral (s, "\"7\"^^<http://www.w3.org/2001/XMLSchema#int>"); }},
        DamageCase{"lv2StateMissing", PluginFormat::lv2, [] (const auto& s) { return withoutLv2StateProperty (s); }}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace
