#pragma once

#include <cstddef>

namespace fftconvolver
{
/** The smallest power of two not below n (1 for 0 and 1): partition and transform sizes. */
inline std::size_t nextPowerOfTwo (std::size_t n) noexcept
{
    std::size_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}

} // namespace fftconvolver
