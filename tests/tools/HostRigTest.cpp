/*
 * Exercises HostRig, which loads the plugin with a chosen channel layout and lets a command-line
 * tool set parameters by text, save and load state, and process audio. Parameters are reached
 * either by string id, through the local id helper, or by plain index; the state-loading test pins
 * index 0 to power, 2 to damper and 4 to mix. A refusal comes back as a non-empty message and must
 * leave the state unchanged, which the tests check by comparing saveState before and after.
 * Processing is checked to make no heap allocation for both float and double buffers.
 */
#include "AllocationCounter.h"
#include "HostRig.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

using QVT::HostRig;
namespace Parameters = QVT::Parameters;

namespace
{
constexpr const char* id (Parameters::Index index)
{
    return Parameters::describe (index).id;
}

TEST (HostRig, layoutsGiveTheChannelCounts)
{
    struct Case
    {
        HostRig::Layout layout;
        int ins, outs;
    };
    for (auto c : {Case{HostRig::Layout::monoToMono, 1, 1}, Case{HostRig::Layout::monoToStereo, 1, 2},
                   Case{HostRig::Layout::stereoToStereo, 2, 2}})
    {
        // The trace reads as inputs times ten plus outputs, so 12 marks mono to stereo.
        SCOPED_TRACE (c.ins * 10 + c.outs);
        HostRig rig (c.layout);
        EXPECT_EQ (rig.getNumInputChannels(), c.ins);
        EXPECT_EQ (rig.getNumOutputChannels(), c.outs);
        // getNumChannels reports the output count, which is the wider side in every layout listed
        // here.
        EXPECT_EQ (rig.getNumChannels(), c.outs);
    }
    // A one-channel file is given a stereo output, not monoToMono.
    EXPECT_EQ (HostRig::layoutForInputChannels (1), HostRig::Layout::monoToStereo);
    EXPECT_EQ (HostRig::layoutForInputChannels (2), HostRig::Layout::stereoToStereo);
}

TEST (HostRig, parameterTextsInTheParametersOwnUnits)
{
    struct Case
    {
        const char* id;
        const char* text;
        const char* shown;
    };
    // Choice texts are trimmed and matched without regard to case, and they come back in the
    // parameter's own spelling, as " ON " becomes "On".
    const Case choices[] = {
        {id (Parameters::power), "off", "Off"},
        {id (Parameters::power), " ON ", "On"},
        {id (Parameters::damper), "10", "10"},
        {id (Parameters::damper), "1", "1"},
    };
    for (auto& c : choices)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.text);
        HostRig rig;
        EXPECT_EQ (rig.setParameterText (c.id, c.text), "");
        EXPECT_EQ (rig.getParameterText (rig.getParameterIndex (c.id)), c.shown);
    }

    // Numbers come back as the parameter shows them, to its display precision.
    struct Number
    {
        const char* id;
        const char* text;
        double value;
    };
    const Number numbers[] = {
        {id (Parameters::bassCut), "109", 109.0},     {id (Parameters::bassCut), "100 Hz", 100.0},
        {id (Parameters::bassCut), "1000hz", 1000.0}, {id (Parameters::bassCut), "10", 10.0},
        {id (Parameters::delay), "12.5", 12.5},       {id (Parameters::delay), "0 ms", 0.0},
        {id (Parameters::delay), "500", 500.0},       {id (Parameters::mix), "50%", 50.0},
        {id (Parameters::mix), "1e2", 100.0},         {id (Parameters::mix), "0", 0.0},
    };
    for (auto& c : numbers)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.text);
        HostRig rig;
        EXPECT_EQ (rig.setParameterText (c.id, c.text), "");
        auto shown = rig.getParameterText (rig.getParameterIndex (c.id)).getDoubleValue();
        // The tolerance is 0.6 % of the value plus 0.011. So 1000 Hz may read within about 6 of it
        // and 0 within 0.011, which leaves room for the shown precision, such as the two decimals
        // of "50.00%".
        EXPECT_NEAR (shown, c.value, 0.006 * c.value + 0.011);
    }

    // Normalised values, as a host's automation sends them.
    HostRig rig;
    // Index 4 is mix and index 2 is damper: 0.5 reads as half of mix, and 1.0 reads as damper's
    // top choice, 10.
    rig.setParameter (4, 0.5f);
    rig.setParameter (2, 1.0f);
    EXPECT_EQ (rig.getParameterText (4), "50.00%");
    EXPECT_EQ (rig.getParameterText (2), "10");
}

TEST (HostRig, refusedTextsNameTheProblemAndLeaveTheValue)
{
    struct Case
    {
        const char* id;
        const char* text;
        const char* reason;
    };
    // Limits are inclusive and nothing is rounded into range, so 9.9 Hz is refused. Hexadecimal,
    // infinity and NaN are not taken as numbers, and a unit that does not match the parameter is
    // refused as well.
    const Case cases[] = {
        {id (Parameters::bassCut), "2000", "BassCut must be between 10 and 1000 Hz"},
        {id (Parameters::bassCut), "9.9 Hz", "between 10 and 1000 Hz"},
        {id (Parameters::delay), "-5", "Delay must be between 0 and 500 ms"},
        {id (Parameters::mix), "100.5", "Mix must be between 0 and 100 %"},
        {id (Parameters::mix), "abc", "Mix needs a number in %"},
        {id (Parameters::mix), "50 ms", "Mix needs a number in %"},
        {id (Parameters::mix), "inf", "needs a number"},
        {id (Parameters::delay), "nan", "needs a number"},
        {id (Parameters::bassCut), "0x20", "needs a number"},
        {id (Parameters::damper), "11", "Damper must be one of 1, 2, 3, 4, 5, 6, 7, 8, 9, 10"},
        {id (Parameters::damper), "4.5", "Damper must be one of"},
        {id (Parameters::power), "yes", "Power must be one of Off, On"},
        {"Volume", "1", "unknown parameter \"Volume\""},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.text);
        HostRig rig;
        auto before = rig.saveState();
        auto error = rig.setParameterText (c.id, c.text);
        EXPECT_TRUE (error.contains (c.reason)) << error;
        EXPECT_EQ (rig.saveState(), before);
    }
}

// Builds a state block in the binary form that copyXmlToBinary writes, so the cases below can
// carry a well-formed wrapper around contents this product does not use. The XML passed in must
// parse, since the result is dereferenced.
juce::MemoryBlock stateBlock (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

TEST (HostRig, loadsOnlyThisProductsStateBlocks)
{
    HostRig source;
    ASSERT_EQ (source.setParameterText (id (Parameters::damper), "2"), "");
    ASSERT_EQ (source.setParameterText (id (Parameters::mix), "75"), "");
    ASSERT_EQ (source.setParameterText (id (Parameters::power), "Off"), "");
    auto saved = source.saveState();

    HostRig rig;
    ASSERT_EQ (rig.loadState (saved.getData(), saved.getSize()), "");
    EXPECT_EQ (rig.getParameterText (2), "2");
    EXPECT_EQ (rig.getParameterText (4), "75.00%");
    EXPECT_EQ (rig.getParameterText (0), "Off");

    auto textOnly = juce::MemoryBlock ("hello, this is not a state", 26);
    auto wrongMagic = saved;
    // Overwriting the first byte spoils the block's header while leaving the rest of a valid
    // state.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    const Case bad[] = {
        {"empty", {}},
        {"text", textOnly},
        {"wrong magic", wrongMagic},
        {"another root", stateBlock ("<OTHER><PARAM id=\"Mix\" value=\"1\"/></OTHER>")},
        {"no known parameter", stateBlock ("<OK><PARAM id=\"Gain\" value=\"1\"/></OK>")},
    };
    for (auto& c : bad)
    {
        SCOPED_TRACE (c.name);
        HostRig fresh;
        auto before = fresh.saveState();
        auto error = fresh.loadState (c.block.getData(), c.block.getSize());
        // All five kinds of bad block share one message prefix, and the fresh rig keeps its
        // defaults.
        EXPECT_TRUE (error.startsWith ("not a NIMBREL state")) << error;
        EXPECT_EQ (fresh.saveState(), before);
    }
}

TEST (HostRig, processingAllocatesNothing)
{
    HostRig rig (HostRig::Layout::monoToStereo);
    ASSERT_EQ (rig.setParameterText (id (Parameters::damper), "7"), "");
    // Both buffers, at 1000 and 777 samples, are longer than the 256 given to prepare, and the
    // float and double paths both run while the counter is alive.
    rig.prepare (48000.0, 256);
    juce::AudioBuffer<float> floats (2, 1000);
    juce::AudioBuffer<double> doubles (2, 777);
    floats.clear();
    doubles.clear();

    nimbrel::test::AllocationCounter counter;
    rig.process (floats);
    rig.process (doubles);
    EXPECT_EQ (counter.count(), 0u);
}

} // namespace
