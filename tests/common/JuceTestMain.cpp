#include "PrivateHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Tests of JUCE code run with the framework initialised on the main thread, which then acts as
// the message thread for timers, attachments and components, and with a home of their own.
int main (int argc, char** argv)
{
    nimbrel::test::privateHome();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
