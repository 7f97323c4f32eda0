#pragma once

#include <cstddef>

namespace nimbrel::test
{
/** Watches one thread for what a real-time audio callback must never do, inside the sections it
    marks: heap allocation (operator new and the C allocation functions), a mutex that another
    thread also takes (the audio thread could wait on it), system calls that read or write, and
    voluntary context switches (the thread blocked: a contended lock, a sleep, I/O).

    The counting hooks live in the test binary (AudioThreadProbe.cpp) and see the calls made from
    inside a loaded plug-in binary too. Create the probe on the audio thread:

        AudioThreadProbe probe;
        { AudioThreadProbe::Section section (probe); plugin.processBlock (buffer, midi); }
        EXPECT_EQ (probe.allocations(), 0u);
*/
class AudioThreadProbe
{
public:
    AudioThreadProbe();
    ~AudioThreadProbe();

    /** Marks the lifetime of one audio callback; the counts below cover only these. */
    class Section
    {
    public:
        explicit Section (AudioThreadProbe& probe);
        ~Section();

    private:
        AudioThreadProbe& probe;
        long ioBefore;
        long switchesBefore;
    };

    /** Who made a call: the product's own code (a stack frame in QVT, fftconvolver or audiofft),
        the plug-in framework inside a loaded NIMBREL binary, or the host around it. */
    enum class Origin
    {
        product,
        framework,
        host
    };

    /** Heap allocations inside sections. */
    std::size_t allocations (Origin origin) const noexcept;
    /** Mutex lock calls inside sections. */
    std::size_t lockCalls (Origin origin) const noexcept;
    /** Lock calls inside sections that found the mutex held by another thread and had to wait. */
    std::size_t contendedLocks (Origin origin) const noexcept;
    /** Distinct mutexes taken inside sections that some other thread took while the probe lived. */
    std::size_t sharedLocks (Origin origin) const noexcept;
    /** Calls of read, write and send inside sections (the common ways to do I/O). */
    std::size_t ioCalls (Origin origin) const noexcept;
    /** Read or write system calls inside sections by any route, whoever made them (the kernel's
        own count). */
    std::size_t ioSystemCalls() const noexcept { return numIoCalls; }
    /** Times the thread blocked inside sections, whoever made it block. */
    std::size_t blockingSwitches() const noexcept { return numSwitches; }

    /** True when the product's functions in this loaded binary can be told from the framework's
        (the binary's file keeps its full symbol table; it exports only its entry points); without
        that every product call would pass as the framework's. */
    static bool recognisesProductCodeIn (const char* binaryPath) noexcept;

    /** False in sanitizer builds, whose runtimes own the allocation and lock functions: there
        allocations and locks are not seen (the in-process tests count operator new instead). */
    static bool watchesCalls() noexcept;

private:
    long readIoCalls() const noexcept;
    static long readVoluntarySwitches() noexcept;

    int ioFile = -1;
    long ioCallsOfOneRead = 0;
    std::size_t numIoCalls = 0, numSwitches = 0;
};

} // namespace nimbrel::test
