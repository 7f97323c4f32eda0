#pragma once

// Hot loops are compiled several times, for AVX-512, AVX2 and the baseline instruction set, and
// the loader picks the widest the processor offers. Every clone does the same element-wise
// arithmetic in the same order (no contraction into fused multiply-adds), so all give the same
// floats.
#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__)) &&                          \
    !defined(NIMBREL_NO_VECTOR_CLONES)
#define NIMBREL_VECTOR_CLONES __attribute__ ((target_clones ("avx512f", "avx2", "default")))
// For loops on four-double vectors: the AVX-512 clone also gets the 256-bit EVEX forms (x86-64-v4
// includes AVX512VL), hence 32 such registers instead of 16, which the FFT's radix-16 pass needs.
#define NIMBREL_VECTOR_CLONES_256 __attribute__ ((target_clones ("arch=x86-64-v4", "avx2", "default")))
#else
#define NIMBREL_VECTOR_CLONES
#define NIMBREL_VECTOR_CLONES_256
#endif
