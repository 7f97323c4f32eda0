#pragma once

#include <cmath>
#include <cstdint>

namespace nimbrel::irgen
{
/** xoshiro256** seeded through splitmix64: a generator whose sequence is fixed by this code
    alone, so the tables come out the same with any standard library. Gaussian values come from
    our own Box-Muller transform for the same reason. */
class Random
{
public:
    explicit Random (uint64_t seed)
    {
        for (auto& word : state)
        {
            seed += 0x9E3779B97F4A7C15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }

    uint64_t next() noexcept
    {
        const uint64_t result = rotl (state[1] * 5, 7) * 9;
        const uint64_t t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = rotl (state[3], 45);
        return result;
    }

    /** Uniform in [0, 1), 53 bits. */
    double uniform() noexcept { return (double)(next() >> 11) * 0x1.0p-53; }

    /** Uniform in [lo, hi). */
    double uniform (double lo, double hi) noexcept { return lo + (hi - lo) * uniform(); }

    /** Standard normal (Box-Muller, one value per call). */
    double gaussian() noexcept
    {
        const double u1 = 1.0 - uniform(); // (0, 1]
        const double u2 = uniform();
        return std::sqrt (-2.0 * std::log (u1)) * std::cos (6.283185307179586 * u2);
    }

private:
    static uint64_t rotl (uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }

    uint64_t state[4]{};
};

} // namespace nimbrel::irgen
