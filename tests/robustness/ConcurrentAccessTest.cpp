#include "AllocationCounter.h"
#include "MessagePump.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// The processor in this process, the three threads a host brings: audio blocks on one thread,
// state saved and restored plus automation from a second, and the open editor's meter timer on
// the message thread. Under ThreadSanitizer this is the test that finds unsynchronised sharing.
TEST (ConcurrentAccess, audioStateAutomationAndEditorTogetherStaySafe)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    // The audio thread plays until the other two have done their share, however slow the machine
    // (a sanitizer build, a loaded CI runner), so all three threads always overlap this much.
    constexpr int stateRoundsWanted = 40, editorSessionsWanted = 3;
    constexpr double limitMilliseconds = 600000.0;
    std::atomic<bool> audioDone{false}, stateDone{false}, overLimit{false};
    std::atomic<int> stateRounds{0}, editorSessions{0};
    std::size_t audioAllocations = 0;
    long nonFinite = 0, blocks = 0;

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            std::mt19937 random (7);
            nimbrel::test::AllocationCounter counter;
            const auto limit = juce::Time::getMillisecondCounterHiRes() + limitMilliseconds;
            while (blocks < 100 || stateRounds < stateRoundsWanted || editorSessions < editorSessionsWanted)
            {
                if (juce::Time::getMillisecondCounterHiRes() > limit)
                {
                    overLimit = true;
                    break;
                }
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, (float)((double)(random() % 2001) / 1000.0 - 1.0));
                processor->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        nonFinite += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
                ++blocks;
            }
            audioAllocations = counter.count();
            audioDone = true;
        });

    std::thread state (
        [&]
        {
            std::mt19937 random (11);
            juce::MemoryBlock earlier;
            for (int round = 0; !audioDone; ++round)
            {
                for (auto* parameter : processor->getParameters())
                    parameter->setValueNotifyingHost ((float)(random() % 1001) / 1000.0f);
                juce::MemoryBlock saved;
                processor->getStateInformation (saved);
                if (round % 2 == 1)
                    processor->setStateInformation (earlier.getData(), (int)earlier.getSize());
                earlier = saved;
                ++stateRounds;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
            stateDone = true;
        });

    // The message thread keeps an editor open and lets its meter timer run, closing and
    // re-opening it now and then.
    while (!(audioDone && stateDone))
    {
        if (!audioDone)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            nimbrel::test::keepXErrorsNonFatal();
            editor->addToDesktop (0);
            editor->setVisible (true);
            nimbrel::test::pumpMessages (300);
            ++editorSessions;
        }
        nimbrel::test::pumpMessages (20);
    }
    audio.join();
    state.join();

    ASSERT_FALSE (overLimit) << "the state and editor threads did not finish their share within "
                             << limitMilliseconds / 1000.0 << " s: " << stateRounds << " state rounds, "
                             << editorSessions << " editor sessions";
    EXPECT_EQ (nonFinite, 0);
    EXPECT_EQ (audioAllocations, 0u) << "allocations on the audio thread";

    // What the state thread left behind round-trips through a fresh instance.
    juce::MemoryBlock saved, again;
    processor->getStateInformation (saved);
    std::unique_ptr<juce::AudioProcessor> fresh (createPluginFilter());
    fresh->setStateInformation (saved.getData(), (int)saved.getSize());
    fresh->getStateInformation (again);
    EXPECT_TRUE (saved == again);
}
} // namespace
