#pragma once

#include "StoredRateChoice.h"

#include <vector>

namespace QVT
{
namespace DSP
{
struct CircularBuffer;
}

/** Rational polyphase converter for the stored responses: interpolation by U through a 33-tap
    per-phase filter bank, then decimation by D through a (32D + 1)-tap low-pass. Both filters are
    windowed sincs (Dolph-Chebyshev window, 72 dB side lobes), linear phase and not compensated,
    so a converted response starts a little later than the stored one. The chain's pass-band gain
    is 1; nothing is re-normalised.

    Preparing thread only: every conversion redesigns both filters and re-creates both histories. */
class IRResampler
{
public:
    static constexpr int maxFactor = 640;
    static constexpr int tapsPerPhase = 33;

    IRResampler();
    ~IRResampler();

    IRResampler (const IRResampler&) = delete;
    IRResampler& operator= (const IRResampler&) = delete;

    /** Replaces response (at the base rate) by its conversion to base * upFactor / downFactor;
        the new length is floor(upFactor * length / downFactor). Factors below 2 skip their
        stage; a factor above maxFactor leaves the response untouched. Allocates. */
    void changeSampleRate (std::vector<float>& response, int downFactor, int upFactor);

    /** The engine's entry point: applies every step of choice (one or two conversions) and, for
        an approximated ratio, gives the result the length it has at the host's own rate,
        floor(length * hostRate / baseRate). Nothing when choice.convert is false. Allocates. */
    void convert (std::vector<float>& response, const StoredRateChoice& choice);

    /** Zeroes both histories (the engine does this on every preparation). */
    void clearHistories();

    /** Dolph-Chebyshev window of N + 1 points (72 dB side lobes), 1 at n = N/2. */
    static double window (int n, int N);

    /** The N + 1 = 32F + 1 taps of the prototype low-pass for factor F: the interpolator's with
        pass-band gain F, the decimator's with gain 1. */
    static std::vector<double> prototype (int factor, bool forInterpolation);

    /** maxFactor phases of tapsPerPhase taps: phase p, tap j holds the interpolator's h[j*U + p]. */
    const std::vector<double>& interpolationTable() const noexcept { return interpolation; }
    /** 32 * maxFactor + 1 taps of the last decimator, in order. */
    const std::vector<double>& decimationTable() const noexcept { return decimation; }

private:
    void buildTables (int downFactor, int upFactor);

    std::vector<double> interpolation;
    std::vector<double> decimation;
    DSP::CircularBuffer* interpolatorHistory = nullptr;
    DSP::CircularBuffer* decimatorHistory = nullptr;
};

} // namespace QVT
