#include "AllocationCounter.h"
#include "HostRig.h"

#include <gtest/gtest.h>

using QVT::HostRig;

namespace
{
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
        SCOPED_TRACE (c.ins * 10 + c.outs);
        HostRig rig (c.layout);
        EXPECT_EQ (rig.getNumInputChannels(), c.ins);
        EXPECT_EQ (rig.getNumOutputChannels(), c.outs);
        EXPECT_EQ (rig.getNumChannels(), c.outs);
    }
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
    const Case choices[] = {
        {"Power", "off", "Off"},
        {"Power", " ON ", "On"},
        {"Damper", "10", "10"},
        {"Damper", "1", "1"},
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
        {"BassCut", "15.8", 15.8}, {"BassCut", "100 Hz", 100.0}, {"BassCut", "1000hz", 1000.0},
        {"BassCut", "10", 10.0},   {"Delay", "12.5", 12.5},      {"Delay", "0 ms", 0.0},
        {"Delay", "500", 500.0},   {"Mix", "50%", 50.0},         {"Mix", "1e2", 100.0},
        {"Mix", "0", 0.0},
    };
    for (auto& c : numbers)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.text);
        HostRig rig;
        EXPECT_EQ (rig.setParameterText (c.id, c.text), "");
        auto shown = rig.getParameterText (rig.getParameterIndex (c.id)).getDoubleValue();
        EXPECT_NEAR (shown, c.value, 0.006 * c.value + 0.011);
    }

    // Normalised values, as a host's automation sends them.
    HostRig rig;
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
    const Case cases[] = {
        {"BassCut", "2000", "BassCut must be between 10 and 1000 Hz"},
        {"BassCut", "9.9 Hz", "between 10 and 1000 Hz"},
        {"Delay", "-5", "Delay must be between 0 and 500 ms"},
        {"Mix", "100.5", "Mix must be between 0 and 100 %"},
        {"Mix", "abc", "Mix needs a number in %"},
        {"Mix", "50 ms", "Mix needs a number in %"},
        {"Mix", "inf", "needs a number"},
        {"Delay", "nan", "needs a number"},
        {"BassCut", "0x20", "needs a number"},
        {"Damper", "11", "Damper must be one of 1, 2, 3, 4, 5, 6, 7, 8, 9, 10"},
        {"Damper", "4.5", "Damper must be one of"},
        {"Power", "yes", "Power must be one of Off, On"},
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

juce::MemoryBlock stateBlock (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

TEST (HostRig, loadsOnlyThisProductsStateBlocks)
{
    HostRig source;
    source.setParameterText ("Damper", "2");
    source.setParameterText ("Mix", "75");
    source.setParameterText ("Power", "Off");
    auto saved = source.saveState();

    HostRig rig;
    ASSERT_EQ (rig.loadState (saved.getData(), saved.getSize()), "");
    EXPECT_EQ (rig.getParameterText (2), "2");
    EXPECT_EQ (rig.getParameterText (4), "75.00%");
    EXPECT_EQ (rig.getParameterText (0), "Off");

    auto textOnly = juce::MemoryBlock ("hello, this is not a state", 26);
    auto wrongMagic = saved;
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
        EXPECT_TRUE (error.startsWith ("not a NIMBREL state")) << error;
        EXPECT_EQ (fresh.saveState(), before);
    }
}

TEST (HostRig, processingAllocatesNothing)
{
    HostRig rig (HostRig::Layout::monoToStereo);
    rig.setParameterText ("Damper", "7");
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
