#pragma once

#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#include <xmmintrin.h>
#define NIMBREL_HAS_SSE_CONTROL 1
#elif defined(__aarch64__)
#include <cstdint>
#define NIMBREL_HAS_ARM64_CONTROL 1
#endif

namespace QVT
{
/** Makes the calling thread flush subnormal floats to zero while it lives, and restores the
    previous mode when it ends. Decaying filter and convolver states would otherwise fall into the
    subnormal range, where arithmetic runs many times slower. Audio thread; allocates nothing. */
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept
    {
#if NIMBREL_HAS_SSE_CONTROL
        saved = _mm_getcsr();
        _mm_setcsr (saved | flushToZero | denormalsAreZero);
#elif NIMBREL_HAS_ARM64_CONTROL
        asm volatile("mrs %0, fpcr" : "=r"(saved));
        const std::uint64_t flushed = saved | (std::uint64_t (1) << 24);
        asm volatile("msr fpcr, %0" : : "r"(flushed));
#endif
    }

    ~ScopedFlushDenormals()
    {
#if NIMBREL_HAS_SSE_CONTROL
        _mm_setcsr (saved);
#elif NIMBREL_HAS_ARM64_CONTROL
        asm volatile("msr fpcr, %0" : : "r"(saved));
#endif
    }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
#if NIMBREL_HAS_SSE_CONTROL
    static constexpr unsigned int flushToZero = 0x8000;      // results that would be subnormal become 0
    static constexpr unsigned int denormalsAreZero = 0x0040; // subnormal inputs are read as 0
    unsigned int saved = 0;
#elif NIMBREL_HAS_ARM64_CONTROL
    std::uint64_t saved = 0;
#endif
};

} // namespace QVT
