#pragma once

#include "StoredRateChoice.h"

#include <array>
#include <cstddef>
#include <vector>

namespace QVT
{
/** Rational polyphase converter for the stored responses. The conversion by U/D is defined as
    interpolation by U through a 33-tap per-phase filter bank, then decimation by D through a
    (32D + 1)-tap low-pass, both windowed sincs (Dolph-Chebyshev window, 72 dB side lobes), linear
    phase and not compensated, so a converted response starts a little later than the stored one.
    The chain's pass-band gain is 1; nothing is re-normalised.

    Both filters run at U times the base rate, so they are applied as one: their convolution,
    split into U phases, computes each output sample straight from the input. The cost per output
    sample is about 33 + 32 D / U multiply-adds whatever the size of U, where running the chain
    costs about 65 U per input sample (tens of seconds for a long tail at U near 640).

    Preparing thread only; allocates. The combined filters of the last two factor pairs are kept,
    so converting a set of responses designs them once. */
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

    /** Dolph-Chebyshev window of N + 1 points (72 dB side lobes), 1 at n = N/2. */
    static double window (int n, int N);

    /** The N + 1 = 32F + 1 taps of the prototype low-pass for factor F: the interpolator's with
        pass-band gain F, the decimator's with gain 1. */
    static std::vector<double> prototype (int factor, bool forInterpolation);

private:
    /** The interpolator and decimator in one, as U phases of `taps` coefficients, last tap first. */
    struct Bank
    {
        int down = 0, up = 0;
        size_t taps = 0;
        std::vector<double> coefficients;
    };

    const Bank& bankFor (int downFactor, int upFactor);

    std::array<Bank, 2> banks; // a two-step conversion alternates between two
    int nextBank = 0;
};

} // namespace QVT
