/*
 * Tests how the processor passes parameter values to its engine, using a RecordingDsp that logs
 * each (index, value) pair it receives and makeRecordingProcessor to reach it. Each test prepares
 * the processor, moves parameters with setRaw, and reads the log after processOneBlock. The tests
 * cover the change threshold, ascending index order, a full resend after a changed preparation or
 * channel layout, and both sample precisions. They also check that restores and program changes
 * arrive as one set, which opens with the (-1, 0) entry that valuesRestored records.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace nimbrel::test;

namespace
{
// Takes a value in the parameter's own range and converts it to 0..1 before notifying the host, so
// 9.0 on index 2 selects Damper's last step, 9 of 0..9.
void setRaw (QVT::NimbrelProcessor& p, int index, float raw)
{
    auto* parameter = p.getParameterTree().getParameter (p.getParameterId (index));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (raw));
}
} // namespace

TEST (ParameterPush, movesBelowTheThresholdAccumulateAgainstTheLastSentValue)
{
    RecordingDsp* engine = nullptr;
    auto processor = makeRecordingProcessor (engine);
    processor->prepareToPlay (48000, 64);

    // Delay starts at 0, so 0.5 is a change, and it is sent once the block runs.
    setRaw (*processor, 3, 0.5f);
    processOneBlock (*processor);
    ASSERT_EQ (engine->changes.size(), 1u);
    EXPECT_EQ (engine->changes[0], std::make_pair (3, 0.5f));

    // Against the last sent 0.5 this is a move of only 5e-5, so the log keeps one entry.
    setRaw (*processor, 3, 0.50005f);
    processOneBlock (*processor);
    EXPECT_EQ (engine->changes.size(), 1u) << "a move of 5e-5 stays below the threshold";

    // Compared with the last sent 0.5 the move is 1e-4 and is sent. Compared with the 0.50005 of
    // the previous block it would be only 5e-5 and nothing would be sent.
    setRaw (*processor, 3, 0.5001f);
    processOneBlock (*processor);
    ASSERT_EQ (engine->changes.size(), 2u) << "1e-4 against the last sent value, not the last block's";
    EXPECT_EQ (engine->changes[1], std::make_pair (3, 0.5001f));
}

TEST (ParameterPush, choiceChangesAreSentAsEntryIndicesInIndexOrder)
{
    RecordingDsp* engine = nullptr;
    auto processor = makeRecordingProcessor (engine);
    processor->prepareToPlay (48000, 64);

    // The values are set in descending index order and expected in ascending order. Damper's 9.0
    // arrives as its step index.
    setRaw (*processor, 4, 0.9f);
    setRaw (*processor, 2, 9.0f);
    setRaw (*processor, 0, 0.0f);
    processOneBlock (*processor);

    std::vector<std::pair<int, float>> expected{{0, 0.0f}, {2, 9.0f}, {4, 0.9f}};
    EXPECT_EQ (engine->changes, expected);
}

TEST (ParameterPush, changedPreparationResendsEverythingOnce)
{
    struct Case
    {
        const char* name;
        double rate;
        int block;
        bool resend;
    };
    const Case cases[] = {
        {"identical", 48000.0, 64, false},
        {"rate within the relative epsilon", 48000.0 * (1.0 + 1.0e-16), 64, false},
        {"block size", 48000.0, 128, true},
        {"rate", 44100.0, 64, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingDsp* engine = nullptr;
        auto processor = makeRecordingProcessor (engine);
        processor->prepareToPlay (48000, 64);
        processOneBlock (*processor);
        EXPECT_TRUE (engine->changes.empty()) << "the first preparation forces nothing";

        processor->prepareToPlay (c.rate, c.block);
        // Two blocks follow the new preparation, so a resend repeated on the second block would
        // show as a doubled list.
        processOneBlock (*processor);
        processOneBlock (*processor);

        if (c.resend)
        {
            // All five parameters in index order with their defaults as the engine receives them,
            // for example Damper as step 4.
            std::vector<std::pair<int, float>> defaults{{0, 1.0f}, {1, 0.1f}, {2, 4.0f}, {3, 0.0f}, {4, 0.166f}};
            EXPECT_EQ (engine->changes, defaults);
        }
        else
        {
            EXPECT_TRUE (engine->changes.empty());
        }
    }
}

TEST (ParameterPush, changedChannelLayoutResendsEverything)
{
    RecordingDsp* engine = nullptr;
    auto processor = makeRecordingProcessor (engine);
    processor->prepareToPlay (48000, 64);
    // One input and two outputs at the same rate and block size. Only the layout differs between
    // the two preparations, yet all five values are sent.
    processor->setPlayConfigDetails (1, 2, 48000, 64);
    processor->prepareToPlay (48000, 64);
    processOneBlock (*processor);
    EXPECT_EQ (engine->changes.size(), 5u);
}

TEST (ParameterPush, bothPrecisionsReachTheEngineInPlace)
{
    RecordingDsp* engine = nullptr;
    auto processor = makeRecordingProcessor (engine);
    processor->prepareToPlay (48000, 32);

    juce::AudioBuffer<double> buffer (2, 32);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    // The float block is shorter than the prepared 32 samples. The log shows the count passed is
    // the block's own, 17, and that each precision reaches its own engine entry.
    processOneBlock (*processor, 17);

    EXPECT_EQ (engine->doubleBlocks, std::vector<int>{32});
    EXPECT_EQ (engine->floatBlocks, std::vector<int>{17});
    EXPECT_TRUE (processor->supportsDoublePrecisionProcessing());
}

// Values from a restored state or a program reach the engine as one restored set, every value
// after the engine was told; a knob's move is sent alone, as a change.
TEST (ParameterPush, restoresAndProgramsAreSentAsOneRestoredSet)
{
    RecordingDsp* engine = nullptr;
    auto processor = makeRecordingProcessor (engine);
    processor->prepareToPlay (48000, 64);
    processOneBlock (*processor);

    // Saving the state sends nothing. The move reaches the engine alone, as a plain change, on the
    // next block.
    setRaw (*processor, 2, 9.0f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    processOneBlock (*processor);
    EXPECT_EQ (engine->changes, (std::vector<std::pair<int, float>>{{2, 9.0f}}));

    // The set holds every parameter, including Damper's 9 that the engine already has, because a
    // restore resends all values rather than only the ones that differ.
    const std::vector<std::pair<int, float>> restoredSet{{-1, 0.0f}, {0, 1.0f}, {1, 0.1f},
                                                         {2, 9.0f},  {3, 0.0f}, {4, 0.166f}};
    engine->changes.clear();
    processor->setStateInformation (state.getData(), (int)state.getSize());
    processOneBlock (*processor);
    EXPECT_EQ (engine->changes, restoredSet) << "restoring the value in use is still a restore";

    engine->changes.clear();
    processor->setCurrentProgram (0);
    processOneBlock (*processor);
    // Program 0 returns Damper to step 4. Mix is already 0.166, its default, so Damper's entry is
    // the only one that differs from the restored set.
    auto programSet = restoredSet;
    programSet[3].second = 4.0f;
    EXPECT_EQ (engine->changes, programSet);

    engine->changes.clear();
    processOneBlock (*processor);
    EXPECT_TRUE (engine->changes.empty()) << "sent once";
}
