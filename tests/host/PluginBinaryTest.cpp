/*
 * Tests the built plug-in binaries through JUCE's hosting, once per format through the
 * parameterised BuiltPluginTest fixture. It checks the plug-in's name and parameter list, which
 * bus layouts it accepts, that output stays finite in float and double processing, and that state
 * carries from one loaded instance to a second. Each test loads its own instance with load() and
 * stops at once if loading failed. Where VST3 and LV2 differ, the expectations branch on
 * GetParam(): parameter order and texts, fixed LV2 ports, and LV2 taking parameter changes only
 * inside processed blocks.
 */
#include "ParameterTable.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nimbrel::test;

class PluginBinary : public BuiltPluginTest
{
protected:
    // Reads every parameter's current text in the host's order, including any the host adds, so
    // two instances can be compared as one joined string.
    static juce::StringArray parameterTexts (juce::AudioPluginInstance& plugin)
    {
        juce::StringArray texts;
        for (auto* p : plugin.getParameters())
            texts.add (p->getCurrentValueAsText());
        return texts;
    }
};

// VST3 hosts list the parameters in the plug-in's order with its own texts, then the program
// list as a parameter of its own. An LV2 host reads the parameters from the bundle's Turtle,
// orders them by URI and shows plain values, since LV2 has no value-to-text call: the numbers the
// plug-in's texts show (Hz, the plate, ms, %) and Power as a switch; it also adds a bypass
// parameter of its own.
TEST_P (PluginBinary, showsItsNameAndFiveParametersInOrder)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), juce::String ("NIMBREL"));
    EXPECT_FALSE (plugin->acceptsMidi());

    juce::StringArray names, texts;
    for (auto* p : plugin->getParameters())
    {
        // The LV2 host's own bypass parameter is skipped so that both formats list only what the
        // plug-in declares.
        if (p->getName (64) == "Bypass")
            continue;
        names.add (p->getName (64));
        texts.add (p->getCurrentValueAsText());
    }

    if (GetParam() == PluginFormat::vst3)
    {
        EXPECT_EQ (names.joinIntoString (","), "Power,BassCut,Damper,Delay,Mix,Program");
        EXPECT_EQ (texts.joinIntoString (","), "On,109.0 Hz,5,0.00 ms,16.60%,Default");
    }
    else
    {
        EXPECT_EQ (names.joinIntoString (","), "BassCut,Damper,Delay,Mix,Power");
        EXPECT_EQ (texts.joinIntoString (","), "109,5,0,16.6,On");
    }
}

TEST_P (PluginBinary, negotiatesOnlyTheSupportedLayouts)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // LV2 plug-ins have fixed ports: the bundle declares the default stereo layout only.
    const bool vst3 = GetParam() == PluginFormat::vst3;
    const Case cases[] = {
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::mono(), vst3},
        {Set::mono(), Set::stereo(), vst3},
        {Set::stereo(), Set::mono(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // A layout counts as accepted only if setBusesLayout succeeds and the instance then
        // reports exactly that layout, so stereo to mono must fail on both formats.
        EXPECT_EQ (plugin->setBusesLayout (layout) && plugin->getBusesLayout() == layout, c.accepted);
    }
}

TEST_P (PluginBinary, processesBlocksInBothPrecisionsWithFiniteOutput)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 20; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, block == 0 && i == 0 ? 1.0f : 0.0f);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    if (plugin->supportsDoublePrecisionProcessing())
    {
        // Resources are released before the precision changes and prepared again after it, the
        // order a host follows; this part runs only when the plug-in reports double support.
        plugin->releaseResources();
        plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
        plugin->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<double> doubles (2, 512);
        doubles.clear();
        doubles.setSample (0, 0, 0.5);
        plugin->processBlock (doubles, midi);
        EXPECT_TRUE (std::isfinite (doubles.getSample (0, 0)));
    }
    plugin->releaseResources();
}

TEST_P (PluginBinary, stateRoundTripsThroughTheHostInterface)
{
    // LV2 exchanges parameter changes with the plug-in inside processed blocks.
    auto runOneBlock = [] (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    };

    auto source = load();
    ASSERT_NE (source, nullptr);
    // Values are set through the host so it is notified, then one block is played, because LV2
    // only passes changes on inside a processed block.
    parameterNamed (*source, QVT::Parameters::describe (QVT::Parameters::power).id)->setValueNotifyingHost (0.0f);
    parameterNamed (*source, QVT::Parameters::describe (QVT::Parameters::damper).id)->setValueNotifyingHost (1.0f);
    parameterNamed (*source, QVT::Parameters::describe (QVT::Parameters::mix).id)->setValueNotifyingHost (0.75f);
    runOneBlock (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto target = load();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), (int)state.getSize());
    // The restored instance also plays a block before it is read, so LV2 values have reached the
    // host's parameter objects.
    runOneBlock (*target);

    // Every parameter's text must match, not only the three set above.
    EXPECT_EQ (parameterTexts (*target).joinIntoString (","), parameterTexts (*source).joinIntoString (","));
    EXPECT_FLOAT_EQ (parameterNamed (*target, QVT::Parameters::describe (QVT::Parameters::damper).id)->getValue(),
                     1.0f);
    EXPECT_FLOAT_EQ (parameterNamed (*target, QVT::Parameters::describe (QVT::Parameters::mix).id)->getValue(), 0.75f);
    EXPECT_FLOAT_EQ (parameterNamed (*target, QVT::Parameters::describe (QVT::Parameters::power).id)->getValue(), 0.0f);
}

// Runs each PluginBinary test once for every format in allFormats, named by formatTestName.
INSTANTIATE_TEST_SUITE_P (Formats, PluginBinary, allFormats, formatTestName);
