#pragma once

#include <algorithm>

namespace QVT
{
/** A second-order IIR section, a0 normalised to 1:
        y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
    The coefficients are shared; the state lives with each signal that runs through them. */
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    /** State of the transposed direct form II: two values instead of four, and well behaved in
        double precision at the low corner frequencies used here. Value is double, or a vector of
        doubles that runs several signals through the section at once. */
    template <typename Value>
    struct TransposedStateOf
    {
        Value s1{}, s2{};
    };
    using TransposedState = TransposedStateOf<double>;

    /** State of the direct form I: past inputs and outputs, so an output can be limited before it
        is fed back. */
    struct DirectState
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    /** Audio thread; allocates nothing. Each lane of a vector Value takes exactly the operations
        of a double. */
    template <typename Value>
    Value processTransposed (Value x, TransposedStateOf<Value>& s) const noexcept
    {
        const Value y = b0 * x + s.s1;
        s.s1 = b1 * x - a1 * y + s.s2;
        s.s2 = b2 * x - a2 * y;
        return y;
    }

    /** Audio thread; returns y unlimited, while the fed-back y is held to [feedbackLow, feedbackHigh]. */
    double processDirect (double x, DirectState& s, double feedbackLow, double feedbackHigh) const noexcept
    {
        const double y = b0 * x + b1 * s.x1 + b2 * s.x2 - a1 * s.y1 - a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = std::clamp (y, feedbackLow, feedbackHigh);
        return y;
    }
};

} // namespace QVT
