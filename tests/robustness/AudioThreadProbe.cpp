#include "AudioThreadProbe.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

// Sanitizer runtimes own malloc and the lock functions; there only operator new is counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NIMBREL_PROBE_HOOKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define NIMBREL_PROBE_HOOKS 0
#endif
#endif
#ifndef NIMBREL_PROBE_HOOKS
#define NIMBREL_PROBE_HOOKS 1
#endif

namespace
{
// Static TLS of the executable: reading these never allocates, so the hooks may use them.
thread_local bool insideSection = false;
thread_local bool isProbedThread = false;

std::atomic<int> liveProbes{0};

using Origin = nimbrel::test::AudioThreadProbe::Origin;

// Who asked: the product's own code (a frame in one of its namespaces), the plug-in framework
// inside a loaded NIMBREL binary, or the host around it. Walks the stack, so it runs only for the
// rare event inside a section.
enum FrameKind : unsigned char
{
    unknownFrame,
    productFrame,
    pluginBinaryFrame,
    otherFrame
};

bool isProductSymbol (const char* name) noexcept
{
    return std::strstr (name, "3QVT") != nullptr || std::strstr (name, "12fftconvolver") != nullptr ||
           std::strstr (name, "8audiofft") != nullptr;
}

bool isPluginBinary (const char* path) noexcept
{
    return path != nullptr && std::strstr (path, "NIMBREL") != nullptr;
}

// The product's functions inside the loaded plug-in binaries, as address ranges. The binaries
// export only their entry points, so dladdr cannot name these functions; the full symbol table in
// the binary's file (.symtab) can. Read outside sections (it allocates); only the probed thread
// reads it inside them.
struct CodeRange
{
    std::uintptr_t begin, end;
    bool operator<(const CodeRange& other) const noexcept { return begin < other.begin; }
};
std::vector<CodeRange> productCode;
std::uintptr_t productProcessBlock = 0;
constexpr const char* processBlockSymbol =
    "_ZN3QVT13BaseProcessor12processBlockERN4juce11AudioBufferIfEERNS1_10MidiBufferE";

void readProductCode (const char* path, std::uintptr_t base)
{
    std::ifstream file (path, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    const auto fits = [&] (std::size_t offset, std::size_t size)
    { return offset <= bytes.size() && size <= bytes.size() - offset; };
    if (!fits (0, sizeof (Elf64_Ehdr)))
        return;
    Elf64_Ehdr header;
    std::memcpy (&header, bytes.data(), sizeof (header));
    if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        !fits (header.e_shoff, (std::size_t)header.e_shnum * sizeof (Elf64_Shdr)))
        return;
    std::vector<Elf64_Shdr> sections (header.e_shnum);
    std::memcpy (sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof (Elf64_Shdr));
    for (const auto& table : sections)
    {
        if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size())
            continue;
        const auto& names = sections[table.sh_link];
        if (!fits (table.sh_offset, table.sh_size) || !fits (names.sh_offset, names.sh_size))
            continue;
        for (std::size_t i = 0; i < table.sh_size / sizeof (Elf64_Sym); ++i)
        {
            Elf64_Sym symbol;
            std::memcpy (&symbol, bytes.data() + table.sh_offset + i * sizeof (Elf64_Sym), sizeof (symbol));
            if (ELF64_ST_TYPE (symbol.st_info) != STT_FUNC || symbol.st_value == 0 || symbol.st_name >= names.sh_size)
                continue;
            const char* name = bytes.data() + names.sh_offset + symbol.st_name;
            if (std::memchr (name, 0, names.sh_size - symbol.st_name) == nullptr || !isProductSymbol (name))
                continue;
            const auto begin = base + symbol.st_value;
            productCode.push_back ({begin, begin + std::max<std::uintptr_t> (symbol.st_size, 1)});
            if (std::strcmp (name, processBlockSymbol) == 0)
                productProcessBlock = begin;
        }
    }
}

void readProductCodeOfLoadedPlugins()
{
    productCode.clear();
    productProcessBlock = 0;
    dl_iterate_phdr (
        [] (dl_phdr_info* info, std::size_t, void*)
        {
            if (isPluginBinary (info->dlpi_name))
                readProductCode (info->dlpi_name, info->dlpi_addr);
            return 0;
        },
        nullptr);
    std::sort (productCode.begin(), productCode.end());
}

bool isProductCode (std::uintptr_t address) noexcept
{
    const auto after = std::upper_bound (productCode.begin(), productCode.end(), CodeRange{address, address});
    return after != productCode.begin() && address < std::prev (after)->end;
}

FrameKind classifyFrame (void* address) noexcept
{
    Dl_info info{};
    if (dladdr (address, &info) == 0)
        return otherFrame;
    if (info.dli_sname != nullptr && isProductSymbol (info.dli_sname))
        return productFrame;
    if (isPluginBinary (info.dli_fname))
        return isProductCode (reinterpret_cast<std::uintptr_t> (address)) ? productFrame : pluginBinaryFrame;
    return otherFrame;
}

// dladdr searches symbol tables, so each return address is looked up once. Only the probed
// thread, inside a section, uses the cache.
constexpr std::size_t frameCacheSize = 1 << 16;
std::uintptr_t frameCacheKeys[frameCacheSize];
FrameKind frameCacheKinds[frameCacheSize];

FrameKind kindOfFrame (void* address) noexcept
{
    const auto key = reinterpret_cast<std::uintptr_t> (address);
    for (auto slot = (key * 0x9E3779B97F4A7C15ull) >> 48;; slot = (slot + 1) % frameCacheSize)
    {
        if (frameCacheKeys[slot] == key)
            return frameCacheKinds[slot];
        if (frameCacheKeys[slot] == 0)
        {
            frameCacheKeys[slot] = key;
            return frameCacheKinds[slot] = classifyFrame (address);
        }
    }
}

// Who asked: the product's own code (a frame in one of its namespaces anywhere on the stack), the
// plug-in framework inside a loaded NIMBREL binary, or the host around it.
Origin originOfThisCall() noexcept
{
    void* frames[48];
    const int n = backtrace (frames, 48);
    bool inPluginBinary = false;
    for (int i = 0; i < n; ++i)
    {
        const auto kind = kindOfFrame (frames[i]);
        if (kind == productFrame)
            return Origin::product;
        inPluginBinary = inPluginBinary || kind == pluginBinaryFrame;
    }
    return inPluginBinary ? Origin::framework : Origin::host;
}

std::atomic<std::size_t> allocationsBy[3], lockCallsBy[3], contendedLocksBy[3], ioCallsBy[3];

// Classifies one event inside a section; the walk itself must not count.
Origin noteEvent (std::atomic<std::size_t>* counters) noexcept
{
    insideSection = false;
    const auto origin = originOfThisCall();
    insideSection = true;
    counters[(int)origin].fetch_add (1, std::memory_order_relaxed);
    return origin;
}

// Mutexes taken inside sections; another thread taking one of them marks it shared. A single
// writer (the probed thread) appends; other threads only read.
constexpr int maxTrackedLocks = 64;
std::atomic<void*> sectionLocks[maxTrackedLocks];
Origin sectionLockOrigin[maxTrackedLocks];
std::atomic<bool> sectionLockShared[maxTrackedLocks];
std::atomic<int> numSectionLocks{0};

[[maybe_unused]] Origin noteLock (void* mutex) noexcept
{
    if (liveProbes.load (std::memory_order_relaxed) == 0)
        return Origin::host;

    const int n = numSectionLocks.load (std::memory_order_acquire);
    if (insideSection)
    {
        const auto origin = noteEvent (lockCallsBy);
        for (int i = 0; i < n; ++i)
            if (sectionLocks[i].load (std::memory_order_relaxed) == mutex)
                return origin;
        if (n < maxTrackedLocks)
        {
            sectionLockOrigin[n] = origin;
            sectionLocks[n].store (mutex, std::memory_order_relaxed);
            numSectionLocks.store (n + 1, std::memory_order_release);
        }
        return origin;
    }
    if (isProbedThread)
        return Origin::host; // the audio thread between callbacks is not a second thread

    for (int i = 0; i < n; ++i)
        if (sectionLocks[i].load (std::memory_order_relaxed) == mutex)
            sectionLockShared[i].store (true, std::memory_order_relaxed);
    return Origin::host;
}

[[maybe_unused]] inline void noteAllocation() noexcept
{
    if (insideSection)
        noteEvent (allocationsBy);
}

template <typename Function>
Function nextDefinition (const char* name) noexcept
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

#if NIMBREL_PROBE_HOOKS
// Interposed for every object in the process, the loaded plug-ins included (the executable
// exports these names, see CMakeLists.txt). Each forwards to the C library's own definition.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void* __libc_valloc (std::size_t);
    void* __libc_pvalloc (std::size_t);

    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }
    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }
    void* realloc (void* pointer, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }
    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }
    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }
    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        auto* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }
    void* valloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_valloc (size);
    }
    void* pvalloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_pvalloc (size);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        static auto* next = nextDefinition<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
        static auto* tryNext = nextDefinition<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
        const auto origin = noteLock (mutex);
        // Inside a section, a lock that is not free at once would make the audio thread wait.
        if (insideSection && tryNext (mutex) == 0)
            return 0;
        if (insideSection)
            contendedLocksBy[(int)origin].fetch_add (1, std::memory_order_relaxed);
        return next (mutex);
    }
    // The usual ways to read or write: the kernel counts them all, these say who asked.
    ssize_t write (int file, const void* data, std::size_t size)
    {
        static auto* next = nextDefinition<ssize_t (*) (int, const void*, std::size_t)> ("write");
        if (insideSection)
            noteEvent (ioCallsBy);
        return next (file, data, size);
    }
    ssize_t read (int file, void* data, std::size_t size)
    {
        static auto* next = nextDefinition<ssize_t (*) (int, void*, std::size_t)> ("read");
        if (insideSection)
            noteEvent (ioCallsBy);
        return next (file, data, size);
    }
    ssize_t send (int socket, const void* data, std::size_t size, int flags)
    {
        static auto* next = nextDefinition<ssize_t (*) (int, const void*, std::size_t, int)> ("send");
        if (insideSection)
            noteEvent (ioCallsBy);
        return next (socket, data, size, flags);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        static auto* next = nextDefinition<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
        noteLock (mutex);
        return next (mutex);
    }
    int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
    {
        static auto* next = nextDefinition<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
        noteLock (lock);
        return next (lock);
    }
    int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
    {
        static auto* next = nextDefinition<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
        noteLock (lock);
        return next (lock);
    }
}
#endif

namespace nimbrel::test
{
AudioThreadProbe::AudioThreadProbe()
{
    isProbedThread = true;
    ioFile = ::open ("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);

    // Reading the counters is itself a read call; measure what one reading adds.
    long least = 1 << 20;
    for (int i = 0; i < 4; ++i)
    {
        auto before = readIoCalls();
        least = std::min (least, readIoCalls() - before);
    }
    ioCallsOfOneRead = least;

    for (auto& shared : sectionLockShared)
        shared = false;
    numSectionLocks = 0;
    for (int i = 0; i < 3; ++i)
        allocationsBy[i] = lockCallsBy[i] = contendedLocksBy[i] = ioCallsBy[i] = 0;

    // The first stack walk loads the unwinder; do it now rather than inside a section.
    void* frames[4];
    backtrace (frames, 4);
    readProductCodeOfLoadedPlugins();
    ++liveProbes;
}

AudioThreadProbe::~AudioThreadProbe()
{
    --liveProbes;
    isProbedThread = false;
    if (ioFile >= 0)
        ::close (ioFile);
}

bool AudioThreadProbe::recognisesProductCodeIn (const char* binaryPath) noexcept
{
    auto* handle = dlopen (binaryPath, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    readProductCodeOfLoadedPlugins();
    const auto recognised =
        productProcessBlock != 0 && classifyFrame (reinterpret_cast<void*> (productProcessBlock + 1)) == productFrame;
    dlclose (handle);
    return recognised;
}

bool AudioThreadProbe::watchesCalls() noexcept
{
    return NIMBREL_PROBE_HOOKS != 0;
}

std::size_t AudioThreadProbe::allocations (Origin origin) const noexcept
{
    return allocationsBy[(int)origin].load();
}

std::size_t AudioThreadProbe::lockCalls (Origin origin) const noexcept
{
    return lockCallsBy[(int)origin].load();
}
std::size_t AudioThreadProbe::ioCalls (Origin origin) const noexcept
{
    return ioCallsBy[(int)origin].load();
}
std::size_t AudioThreadProbe::contendedLocks (Origin origin) const noexcept
{
    return contendedLocksBy[(int)origin].load();
}

std::size_t AudioThreadProbe::sharedLocks (Origin origin) const noexcept
{
    std::size_t shared = 0;
    for (int i = 0, n = numSectionLocks.load(); i < n; ++i)
        shared += sectionLockShared[i].load() && sectionLockOrigin[i] == origin ? 1 : 0;
    return shared;
}

// syscr + syscw of this thread: read(), write() and their relatives, from the kernel's accounting.
long AudioThreadProbe::readIoCalls() const noexcept
{
    if (ioFile < 0)
        return 0;
    char text[512];
    auto length = ::pread (ioFile, text, sizeof (text) - 1, 0);
    if (length <= 0)
        return 0;
    text[length] = 0;

    long total = 0;
    for (const char* key : {"syscr:", "syscw:"})
        if (const char* at = std::strstr (text, key))
            total += std::strtol (at + std::strlen (key), nullptr, 10);
    return total;
}

long AudioThreadProbe::readVoluntarySwitches() noexcept
{
    rusage usage{};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

AudioThreadProbe::Section::Section (AudioThreadProbe& p) :
    probe (p), ioBefore (p.readIoCalls()), switchesBefore (readVoluntarySwitches())
{
    insideSection = true;
}

AudioThreadProbe::Section::~Section()
{
    insideSection = false;
    probe.numSwitches += (std::size_t) (readVoluntarySwitches() - switchesBefore);
    probe.numIoCalls += (std::size_t)std::max (0L, probe.readIoCalls() - ioBefore - probe.ioCallsOfOneRead);
}

} // namespace nimbrel::test
