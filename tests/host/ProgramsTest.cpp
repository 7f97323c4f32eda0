// The factory programs through the built VST3 and LV2 binaries, as a host's program or preset menu
// offers them.

#include "FactoryBank.h"
#include "HostedPlugin.h"
#include "MessagePump.h"
#include "StateDamage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

using namespace nimbrel::test;

namespace
{
using Values = std::array<float, QVT::Parameters::count>;

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}

void playOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> audio (2, 512);
    audio.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (audio, midi);
}

/** The values the plug-in plays, normalised, from the state the host stores with the project:
    JUCE's in-process VST3 hosting does not follow a program change in its own parameter objects,
    and its LV2 hosting shows plain values. */
Values playedValues (juce::AudioPluginInstance& plugin, PluginFormat format)
{
    juce::MemoryBlock hostState, block;
    plugin.getStateInformation (hostState);
    if (format == PluginFormat::vst3)
        block = damage::vst3Component (hostState);
    else
        damage::withLv2StateText (hostState, [&] (juce::String& text) { block.fromBase64Encoding (text); });

    Values values{};
    values.fill (-1.0f);
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize()))
        for (auto* param : xml->getChildIterator())
            if (const auto* parameter = QVT::Parameters::find (param->getStringAttribute ("id").toStdString()))
                values[(size_t)parameter->index] = (float)param->getDoubleAttribute ("value") /
                                                   (parameter->isChoice() ? (float)(parameter->numChoices - 1) : 1.0f);
    return values;
}

/** Plays blocks and delivers messages until `done` holds, for at most half a minute. */
template <typename Condition>
bool playUntil (juce::AudioPluginInstance& plugin, Condition done)
{
    const auto limit = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    while (!done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > limit)
            return false;
        playOneBlock (plugin);
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (1);
    }
    return true;
}

class Programs : public ::testing::TestWithParam<PluginFormat>
{
};
} // namespace

// Every program is listed by its name (VST3 in the plug-in's order; an LV2 host in the order lilv
// finds the bundle's presets), and choosing it sets its values: all five for "Default", all but
// Mix for the bank, whose programs keep the Mix the user set. "Default" comes last: a VST3 host
// that picks the program already current changes nothing.
TEST_P (Programs, everyProgramIsListedAndSetsItsValues)
{
    juce::String error;
    auto plugin = loadBuiltPlugin (GetParam(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    const auto& programs = QVT::Programs::all();
    ASSERT_EQ (plugin->getNumPrograms(), (int)programs.size());

    std::map<juce::String, int> listed;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        listed[plugin->getProgramName (i)] = i;
    if (GetParam() == PluginFormat::vst3)
    {
        for (size_t i = 0; i < programs.size(); ++i)
            EXPECT_EQ (plugin->getProgramName ((int)i), juce::String (programs[i].name));
    }

    plugin->prepareToPlay (48000.0, 512);
    playOneBlock (*plugin); // a host's first program call before any block is ignored (VST3)
    auto* mix = parameterNamed (*plugin, "Mix");
    ASSERT_NE (mix, nullptr);
    for (size_t k = 1; k <= programs.size(); ++k)
    {
        const auto& program = programs[k % programs.size()];
        SCOPED_TRACE (program.name);
        ASSERT_EQ (listed.count (program.name), 1u);
        mix->setValueNotifyingHost (mix->getValueForText (GetParam() == PluginFormat::vst3 ? "25%" : "25"));
        playOneBlock (*plugin); // the host sends the value with the next block
        plugin->setCurrentProgram (listed[program.name]);

        Values expected;
        for (const auto& parameter : QVT::Parameters::table)
            expected[(size_t)parameter.index] =
                parameter.index < program.numValues ? program.values[(size_t)parameter.index] : 0.25f;
        auto arrived = [&]
        {
            const auto played = playedValues (*plugin, GetParam());
            for (size_t i = 0; i < played.size(); ++i)
                if (std::abs (played[i] - expected[i]) > 1e-6f)
                    return false;
            return true;
        };
        EXPECT_TRUE (playUntil (*plugin, arrived));
        const auto played = playedValues (*plugin, GetParam());
        for (const auto& parameter : QVT::Parameters::table)
            EXPECT_NEAR (played[(size_t)parameter.index], expected[(size_t)parameter.index], 1e-6f) << parameter.id;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, Programs, ::testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                          [] (const auto& param) { return std::string (formatName (param.param)); });
