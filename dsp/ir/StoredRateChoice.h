#pragma once

namespace QVT
{
/** Which stored response set serves a host rate, and the rational factors that convert it.

    The conversion is baseRate * upFactor / downFactor. For the few host rates that no single
    fraction with both terms <= IRResampler::maxFactor matches to within 0.005 %, a second
    conversion by secondUpFactor / secondDownFactor follows the first (both 1 otherwise).
    IRResampler::convert applies both steps and the length correction of approximated ratios;
    calling IRResampler::changeSampleRate with downFactor and upFactor alone serves every rate
    whose ratio is exact (all the usual ones). */
struct StoredRateChoice
{
    double baseRate;
    int downFactor;
    int upFactor;
    bool convert; // false: the stored responses are used as they are
    int secondDownFactor = 1;
    int secondUpFactor = 1;
    bool approximate = false; // the factors only approximate hostRate / baseRate
    double hostRate = 0.0;    // the rate asked for
};

/** Picks the stored rate (44100 or 48000 Hz) and the conversion factors for hostRate.

    Rates the two stored sets share a large common divisor with get the exact fraction. Rates
    whose exact fraction would need a factor above 640 get the cheapest fraction (smallest up
    factor) within 0.005 % of the exact ratio, so any rate from 8 kHz to 384 kHz keeps its pitch
    within 0.01 %. A rate of zero, a negative rate or a non-number keeps the 48000 Hz set as it is.
    Any thread; allocates nothing. */
StoredRateChoice chooseStoredRate (double hostRate);

} // namespace QVT
