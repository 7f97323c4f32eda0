/*
 * Tests what a host queries from the processor built by createPluginFilter, with its real engine.
 * Covers accepted bus layouts, bypass, name, MIDI and latency flags, the tail length at two sample
 * rates, and how program numbers are clamped and sometimes ignored. The program test depends on
 * order: a change right after creation, or right after the first preparation, is ignored, and a
 * change after a processed block is applied.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace nimbrel::test;
using Set = juce::AudioChannelSet;

TEST (ProcessorHostFacing, acceptsMonoAndStereoLayoutsOnly)
{
    struct Case
    {
        const char* name;
        Set in, out;
        bool supported;
    };
    // Only mono to mono, mono to stereo and stereo to stereo are accepted. Stereo to mono, a
    // disabled bus and any other channel count are refused.
    const Case cases[] = {
        {"mono to mono", Set::mono(), Set::mono(), true},
        {"mono to stereo", Set::mono(), Set::stereo(), true},
        {"stereo to stereo", Set::stereo(), Set::stereo(), true},
        {"stereo to mono", Set::stereo(), Set::mono(), false},
        {"disabled input", Set::disabled(), Set::stereo(), false},
        {"disabled output", Set::stereo(), Set::disabled(), false},
        {"surround", Set::create5point1(), Set::create5point1(), false},
        {"stereo to three", Set::stereo(), Set::createLCR(), false},
    };

    // A single processor checks every case, and each layout holds one input bus and one output
    // bus.
    auto processor = makeProcessor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.supported);
    }
}

TEST (ProcessorHostFacing, bypassKeepsTheInputAndClearsTheExtraOutput)
{
    auto processor = makeProcessor();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (Set::mono());
    layout.outputBuses.add (Set::stereo());
    ASSERT_TRUE (processor->setBusesLayout (layout));
    processor->prepareToPlay (44100, 16);

    // Channel 1 is filled with 9 so that the test can see bypass clear the output channel that has
    // no input behind it, while channel 0 passes through unchanged.
    juce::AudioBuffer<float> buffer (2, 16);
    for (int i = 0; i < 16; ++i)
    {
        buffer.setSample (0, i, 0.25f * (float)i);
        buffer.setSample (1, i, 9.0f);
    }
    juce::MidiBuffer midi;
    processor->processBlockBypassed (buffer, midi);

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), 0.25f * (float)i);
        EXPECT_EQ (buffer.getSample (1, i), 0.0f);
    }
}

TEST (ProcessorHostFacing, reportsNameMidiAndLatency)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000, 256);
    EXPECT_EQ (processor->getName(), juce::String ("NIMBREL"));
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_EQ (processor->getLatencySamples(), 0);
    EXPECT_TRUE (processor->hasEditor());
}

// A host that stops calling a silent plug-in must not cut the reverberation off: the reported tail
// covers the longest plate response plus the early reflections and the longest pre-delay.
TEST (ProcessorHostFacing, tailCoversTheLongestReverberation)
{
    auto processor = makeProcessor();
    // Before any preparation the tail is already reported as at 48 kHz: 480033 / 48000 + 0.6 ≈
    // 10.60 s. Preparing at 44100 Hz gives 396854 / 44100 + 0.6 ≈ 9.60 s, so the tail follows the
    // rate.
    EXPECT_NEAR (processor->getTailLengthSeconds(), 480033.0 / 48000.0 + 0.6, 1e-3);

    processor->prepareToPlay (48000, 512);
    EXPECT_NEAR (processor->getTailLengthSeconds(), 480033.0 / 48000.0 + 0.6, 1e-3);

    processor->prepareToPlay (44100, 512);
    EXPECT_NEAR (processor->getTailLengthSeconds(), 396854.0 / 44100.0 + 0.6, 1e-3);
}

TEST (ProcessorHostFacing, programChangesFollowTheIgnoreOnceRule)
{
    auto processor = makeProcessor();
    auto* mix = processor->getParameterTree().getParameter (processor->getParameterId (QVT::Parameters::mix));
    auto* damper = processor->getParameterTree().getParameter (processor->getParameterId (QVT::Parameters::damper));

    const auto last = processor->getNumPrograms() - 1;
    ASSERT_GT (last, 0);
    EXPECT_EQ (processor->getProgramName (0), juce::String ("Default"));
    // Program numbers out of range are clamped: −3 names program 0, and last + 5 names the last
    // program.
    EXPECT_EQ (processor->getProgramName (-3), juce::String ("Default"));
    EXPECT_EQ (processor->getProgramName (last + 5), processor->getProgramName (last));
    // Renaming is ignored, so program names stay fixed.
    processor->changeProgramName (0, "X");
    EXPECT_EQ (processor->getProgramName (0), juce::String ("Default"));

    mix->setValueNotifyingHost (0.5f);
    damper->setValueNotifyingHost (1.0f);

    // The first program change after creation is ignored, so Mix keeps the 0.5 set above.
    processor->setCurrentProgram (0);
    EXPECT_FLOAT_EQ (mix->getValue(), 0.5f) << "the first change after creation is ignored";

    processor->prepareToPlay (48000, 64);
    processor->setCurrentProgram (0);
    EXPECT_FLOAT_EQ (mix->getValue(), 0.5f) << "the first preparation arms the rule again";

    // Once a block has been processed, the rule no longer holds. −7 clamps to program 0, whose
    // defaults then apply: Mix becomes 0.166, and Damper's step 4 shows as "5".
    processOneBlock (*processor);
    processor->setCurrentProgram (-7);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (mix->getValue(), 0.166f);
    EXPECT_EQ (damper->getCurrentValueAsText(), juce::String ("5"));

    // Numbers past the end select the last program, as getCurrentProgram then reports.
    processor->setCurrentProgram (last + 5);
    EXPECT_EQ (processor->getCurrentProgram(), last);
}
