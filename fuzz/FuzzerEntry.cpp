#include "FuzzTargets.h"

// One libFuzzer executable per target; NIMBREL_FUZZ_TARGET names the function (see CMakeLists.txt).
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return nimbrel::fuzz::NIMBREL_FUZZ_TARGET (data, size);
}
