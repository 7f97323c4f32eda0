#pragma once

#include <juce_events/juce_events.h>

#include <dlfcn.h>

namespace juce
{
// JUCE's own step of its message loop (juce_MessageManager.cpp); the build forbids modal loops,
// so the tests that play the message thread drive it with this.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace nimbrel::test
{
/** Message thread only: delivers messages, timer callbacks and window events for a while. */
inline void pumpMessages (double milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** Message thread, before opening windows: makes X errors non-fatal again. Xlib's default
    handler ends the process on any error, and JUCE 7.0.5 asks the server for a window-manager
    property that does not exist without a window manager (as under Xvfb); each JUCE copy in the
    process (the host's, one per loaded plug-in) also restores whichever handler it found. */
inline void keepXErrorsNonFatal()
{
    using Handler = int (*) (void*, void*);
    // Loaded here if need be: the plug-ins load Xlib only when their first editor opens.
    static auto* setHandler =
        reinterpret_cast<Handler (*) (Handler)> (dlsym (dlopen ("libX11.so.6", RTLD_LAZY), "XSetErrorHandler"));
    if (setHandler != nullptr)
        setHandler ([] (void*, void*) { return 0; });
}

} // namespace nimbrel::test
