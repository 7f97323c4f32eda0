/*
 * Checks that the probe counts heap allocations, shared mutex locks and read or write system calls
 * made inside its sections, and ignores those made outside them; a probe that missed any of these
 * would report zeros that mean nothing.
 */
#include "AudioThreadProbe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <thread>

using nimbrel::test::AudioThreadProbe;
using Origin = AudioThreadProbe::Origin;

// The probe must notice each kind of violation, or its zeros in the stress test prove nothing.
TEST (AudioThreadProbe, noticesAllocationsLocksAndSystemCallsInsideSectionsOnly)
{
    if (!AudioThreadProbe::watchesCalls())
        GTEST_SKIP() << "sanitizer build: the sanitizer owns malloc and the lock functions";

    std::mutex sharedWithAnotherThread;
    std::thread ([&] { std::lock_guard<std::mutex> lock (sharedWithAnotherThread); }).join();

    AudioThreadProbe probe;
    // Allocated before any section opens, so it must not add to the two allocations expected
    // below.
    auto outside = std::make_unique<int> (1);
    {
        AudioThreadProbe::Section section (probe);
        auto inside = std::make_unique<int> (2);
        void* volatile block = malloc (16); // volatile: the pair must not be optimised away
        free (block);
        std::lock_guard<std::mutex> lock (sharedWithAnotherThread);
    }
    // Another thread takes the same mutex while the probe lives, which is what makes the lock
    // inside the first section count as shared.
    std::thread ([&] { std::lock_guard<std::mutex> lock (sharedWithAnotherThread); }).join();
    {
        AudioThreadProbe::Section section (probe);
        auto file = ::open ("/dev/null", O_WRONLY);
        EXPECT_EQ (::write (file, "x", 1), 1);
        ::close (file);
    }

    // The two are the make_unique and the malloc; the test's own frames are neither product nor
    // framework code, so they count as host.
    EXPECT_EQ (probe.allocations (Origin::host), 2u);
    EXPECT_EQ (probe.allocations (Origin::product), 0u);
    EXPECT_EQ (probe.lockCalls (Origin::host), 1u);
    EXPECT_EQ (probe.sharedLocks (Origin::host), 1u);
    // Only the write reaches the kernel's read/write count; open and close do not.
    EXPECT_EQ (probe.ioSystemCalls(), 1u);
    EXPECT_EQ (probe.ioCalls (Origin::host), 1u);
    EXPECT_EQ (probe.blockingSwitches(), 0u);
}
