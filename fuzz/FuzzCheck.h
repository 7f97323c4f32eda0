#pragma once

#include <cstdio>
#include <cstdlib>

// An invariant of a fuzz target: on failure, say which and abort, which libFuzzer reports as a
// crash and keeps the input.
#define NIMBREL_FUZZ_CHECK(condition, what)                                                                            \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
        {                                                                                                              \
            std::fprintf (stderr, "fuzz invariant broken: %s (%s, %s:%d)\n", what, #condition, __FILE__, __LINE__);    \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
