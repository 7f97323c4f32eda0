/*
 * Designs the reverb's fixed biquads from a frequency and a sample rate, with a0 already divided
 * into every coefficient. angleFor caps the frequency just under Nyquist and turns it into the
 * sine and cosine of its angle per sample, which every design then uses. The low shelf and the
 * peak are built as boosts, and inverse turns them into the matching cuts. No design keeps state,
 * so they can be called in any order.
 */
#include "FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace QVT::FilterDesign
{
namespace
{
constexpr double pi = 3.141592653589793;

struct Angle
{
    double sine, cosine;
};

Angle angleFor (double frequency, double sampleRate)
{
    // Capping at 0.995 of Nyquist keeps omega below pi, so the sine and every alpha stay positive;
    // at 44100 Hz, a 30000 Hz request becomes 21939.75 Hz.
    const double f = std::min (frequency, 0.995 * sampleRate / 2.0);
    const double omega = 2.0 * pi * f / sampleRate;
    return {std::sin (omega), std::cos (omega)};
}

// Exchanging numerator and denominator turns a boost into the matching cut:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) becomes 1 / H(z),
// renormalised so that the new a0 (the old b0) is 1.
Biquad inverse (const Biquad& h)
{
    // The boost's b0 becomes the divisor, so it must not be zero; the boost's zeros become the
    // cut's poles.
    Biquad inv;
    inv.b0 = 1.0 / h.b0;
    inv.b1 = h.a1 / h.b0;
    inv.b2 = h.a2 / h.b0;
    inv.a1 = h.b1 / h.b0;
    inv.a2 = h.b2 / h.b0;
    return inv;
}
} // namespace

Biquad bassCut (double frequency, double sampleRate)
{
    const auto [sine, cosine] = angleFor (frequency, sampleRate);
    const double q = 0.7071067811865475;
    // With alpha = sin(omega)/(2Q), a0 = 1 + alpha is divided out of the other coefficients, so
    // the recurrence runs with a0 = 1.
    const double alpha = sine / (2.0 * q);
    const double a0 = 1.0 + alpha;

    Biquad h;
    h.b0 = (1.0 + cosine) / (2.0 * a0);
    h.b1 = -(1.0 + cosine) / a0;
    h.b2 = h.b0;
    h.a1 = -2.0 * cosine / a0;
    h.a2 = (1.0 - alpha) / a0;
    return h;
}

Biquad wetLowShelfCut (double sampleRate)
{
    const auto [sine, cosine] = angleFor (53.9, sampleRate);
    const double A = 1.2838077704724755;        // 4.34 dB shelf
    const double twoSqrtA = 2.2661048258829295; // 2 sqrt A
    const double alpha = sine / 1.42;
    const double k = twoSqrtA * alpha;

    const double B0 = A * ((A + 1.0) - (A - 1.0) * cosine + k);
    const double B1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cosine);
    const double B2 = A * ((A + 1.0) - (A - 1.0) * cosine - k);
    const double A0 = (A + 1.0) + (A - 1.0) * cosine + k;
    const double A1 = -2.0 * ((A - 1.0) + (A + 1.0) * cosine);
    const double A2 = (A + 1.0) + (A - 1.0) * cosine - k;

    Biquad shelf;
    shelf.b0 = B0 / A0;
    shelf.b1 = B1 / A0;
    shelf.b2 = B2 / A0;
    shelf.a1 = A1 / A0;
    shelf.a2 = A2 / A0;
    // The shelf is designed as a boost and returned inverted, so the wet path gets the cut.
    return inverse (shelf);
}

Biquad wetPeakDip (double sampleRate)
{
    const auto [sine, cosine] = angleFor (129.0, sampleRate);
    const double A = 1.9386526359522074; // 11.5 dB peak
    const double alpha = sine / 0.68;
    const double A0 = 1.0 + alpha / A;

    Biquad peak;
    peak.b0 = (1.0 + alpha * A) / A0;
    peak.b1 = -2.0 * cosine / A0;
    peak.b2 = (1.0 - alpha * A) / A0;
    peak.a1 = peak.b1;
    peak.a2 = (1.0 - alpha / A) / A0;
    return inverse (peak);
}

Biquad wetHighShelf (double sampleRate)
{
    // First order, gain 1 at 0 Hz and 10 at Nyquist.
    const auto [sine, cosine] = angleFor (1560.0, sampleRate);
    const double norm = sine + 1.0 + cosine;

    Biquad h;
    h.b0 = (10.0 * (1.0 + cosine) + sine) / norm;
    h.b1 = (sine - 10.0 * (1.0 + cosine)) / norm;
    // With b2 and a2 at zero, the biquad runs as a first-order section.
    h.b2 = 0.0;
    h.a1 = (sine - 1.0 - cosine) / norm;
    h.a2 = 0.0;
    return h;
}

Biquad meterLowPass (double sampleRate)
{
    const auto [sine, cosine] = angleFor (2.0, sampleRate);
    // Dividing by 0.9 is sine/(2Q) with Q = 0.45, below bassCut's Q, so the corner rounds off more
    // gently.
    const double alpha = sine / 0.9;
    const double a0 = 1.0 + alpha;

    Biquad h;
    h.b0 = (1.0 - cosine) / (2.0 * a0);
    h.b1 = (1.0 - cosine) / a0;
    h.b2 = h.b0;
    h.a1 = -2.0 * cosine / a0;
    h.a2 = (1.0 - alpha) / a0;
    return h;
}

} // namespace QVT::FilterDesign
