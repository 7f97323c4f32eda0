/*
 * Stores a value limited to 0..1 and repaints only when a new value differs by more than rounding
 * noise; subclasses draw it.
 */
#include "Meter.h"

#include <cmath>
#include <limits>

namespace QVT
{
Meter::Meter (juce::Rectangle<int> bounds)
{
    setBounds (bounds);
    value = 0.0;
}

Meter::~Meter() = default;

bool Meter::valuesEqual (double a, double b) noexcept
{
    if (!std::isfinite (a) || !std::isfinite (b))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<double>::min() ||
           difference <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
}

void Meter::setValue (double v)
{
    // Compared before limiting, so an over-range value arriving repeatedly repaints each time.
    if (valuesEqual (v, value))
        return;

    // NaN compares false both ways, so it lands on 0.0; +infinity becomes 1.0.
    value = v > 1.0 ? 1.0 : std::max (0.0, v);
    repaint();
}

} // namespace QVT
