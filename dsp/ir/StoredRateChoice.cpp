#include "StoredRateChoice.h"

#include "ImpulseResponses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace QVT
{
static_assert (IR::stored::numRates == 2 && IR::stored::rates[0] == 44100 && IR::stored::rates[1] == 48000,
               "the choice below is between responses stored for 44100 and 48000 Hz");

namespace
{
constexpr int maxFactor = 640;            // room in the resampler's coefficient tables
constexpr double pitchTolerance = 5.0e-5; // relative ratio error accepted for a cheaper fraction

int greatestCommonDivisor (int32_t a, int32_t b)
{
    while (b != 0)
    {
        const auto r = a % b;
        a = b;
        b = r;
    }
    return a;
}

struct Fraction
{
    int up = 0;
    int down = 1;
    double error = HUGE_VAL; // relative to the wanted ratio
};

Fraction fractionFor (int up, double ratio)
{
    Fraction f;
    const auto down = std::lround (up / ratio);
    if (down < 1 || down > maxFactor)
        return f;
    f.up = up;
    f.down = (int)down;
    f.error = std::abs ((double)up / (double)down - ratio) / ratio;
    return f;
}

/** The fraction with the smallest up factor that lies within the tolerance: the smallest
    combined filter for the converter to design (its taps grow with U + D, its design with U D). */
Fraction cheapestFraction (double ratio, double tolerance)
{
    for (int up = 1; up <= maxFactor; ++up)
        if (auto f = fractionFor (up, ratio); f.error <= tolerance)
            return f;
    return {};
}

/** The closest fraction with both terms in 1..maxFactor, whatever its cost. */
Fraction closestFraction (double ratio)
{
    Fraction best;
    for (int down = 1; down <= maxFactor; ++down)
    {
        auto up = std::lround (ratio * down);
        up = up < 1 ? 1 : (up > maxFactor ? maxFactor : up);
        const double error = std::abs ((double)up / down - ratio) / ratio;
        if (error < best.error)
            best = {(int)up, down, error};
    }
    return best;
}

/** Serves ratios that no affordable single fraction matches: a small first step followed by the
    cheapest second step that lands within the tolerance. Cost: length after each step. The first
    step never goes below the lower of the two rates: its low-pass would take away the top of the
    band that both rates carry. */
bool cheapestCascade (double ratio, StoredRateChoice& choice)
{
    constexpr int firstStepLimit = 32;
    double bestCost = HUGE_VAL;
    for (int up1 = 1; up1 <= firstStepLimit; ++up1)
        for (int down1 = 1; down1 <= firstStepLimit; ++down1)
        {
            if (greatestCommonDivisor (up1, down1) != 1)
                continue;
            const double step1 = (double)up1 / down1;
            if (step1 < std::min (1.0, ratio))
                continue;
            const auto second = cheapestFraction (ratio / step1, pitchTolerance);
            if (second.up == 0)
                continue;
            const double cost = up1 + step1 * second.up;
            if (cost < bestCost)
            {
                bestCost = cost;
                choice.downFactor = down1;
                choice.upFactor = up1;
                choice.secondDownFactor = second.down;
                choice.secondUpFactor = second.up;
            }
        }
    return bestCost < HUGE_VAL;
}

StoredRateChoice approximateChoice (double hostRate, double exactBase)
{
    const double bases[2] = {44100.0, 48000.0};
    Fraction chosen;
    double chosenBase = exactBase;
    for (double base : bases)
    {
        const auto f = cheapestFraction (hostRate / base, pitchTolerance);
        const bool better =
            f.up != 0 && (chosen.up == 0 || f.up < chosen.up || (f.up == chosen.up && f.error < chosen.error));
        if (better)
        {
            chosen = f;
            chosenBase = base;
        }
    }
    if (chosen.up != 0)
        return {chosenBase, chosen.down, chosen.up, true, 1, 1, true, hostRate};

    StoredRateChoice cascade{exactBase, 1, 1, true, 1, 1, true, hostRate};
    if (cheapestCascade (hostRate / exactBase, cascade))
        return cascade;

    // Far outside the audio rates: the nearest ratio the tables can hold.
    const auto closest = closestFraction (hostRate / exactBase);
    return {exactBase, closest.down, closest.up, true, 1, 1, true, hostRate};
}
} // namespace

StoredRateChoice chooseStoredRate (double hostRate)
{
    if (hostRate == 44100.0 || hostRate == 48000.0)
        return {hostRate, 1, 1, false, 1, 1, false, hostRate};

    const StoredRateChoice unconverted{48000.0, 1, 0, false, 1, 1, false, hostRate};
    if (!std::isfinite (hostRate) || hostRate < 1.0)
        return unconverted;
    if (hostRate >= 2147483647.0)
        return approximateChoice (hostRate, 48000.0);

    const auto s = (int32_t)hostRate;
    const auto g44 = greatestCommonDivisor (44100, s);
    const auto g48 = greatestCommonDivisor (48000, s);
    const double base = g44 >= g48 ? 44100.0 : 48000.0;
    const double g = g44 >= g48 ? g44 : g48;
    const auto down = (int64_t)(base / g);
    const auto up = (int64_t)(hostRate / g);
    if (down <= maxFactor && up <= maxFactor)
        return {base, (int)down, (int)up, true, 1, 1, false, hostRate};

    return approximateChoice (hostRate, base);
}

} // namespace QVT
