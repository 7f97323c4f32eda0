#include "FuzzTargets.h"

// One libFuzzer executable per target; NIMBREL_FUZZ_TARGET names the function (see CMakeLists.txt).
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return nimbrel::fuzz::NIMBREL_FUZZ_TARGET (data, size);
}

#ifdef NIMBREL_FUZZ_PREPARE
// Targets that load a built plug-in do it before the first input.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    nimbrel::fuzz::NIMBREL_FUZZ_PREPARE();
    return 0;
}
#endif
