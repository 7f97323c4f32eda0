#include "ParameterTable.h"

#include "DecimalNumber.h"

#include <algorithm>
#include <cmath>

namespace QVT::Parameters
{
namespace
{
// |n| in decimal with at least minDigits digits, a point before the last `decimals` digits,
// a minus sign for negative n, cut to five characters.
std::string fixedPoint (double n, int decimals, int minDigits)
{
    auto digits = std::to_string ((long long)std::abs (n));
    if ((int)digits.size() < minDigits)
        digits.insert (0, (size_t)minDigits - digits.size(), '0');

    auto text =
        digits.substr (0, digits.size() - (size_t)decimals) + "." + digits.substr (digits.size() - (size_t)decimals);
    if (n < 0)
        text = "-" + text;
    return text.substr (0, 5);
}

// Halves away from zero.
double roundHalfAway (double x)
{
    return std::round (x);
}

double limit (double x, double low, double high) noexcept
{
    return x < low ? low : x > high ? high : x;
}

/** A continuous parameter's value in its unit, for a normalised value: what its text shows, its
    plain value and what the engine plays. */
double inUnit (const Description& parameter, double v) noexcept
{
    switch (parameter.law)
    {
        case Law::bassCutHertz:
            return bassCutHertz (v);
        case Law::delayMilliseconds:
            return delayMilliseconds (v);
        case Law::linear:
            return (float)((double)parameter.minimum + v * ((double)parameter.maximum - (double)parameter.minimum));
        case Law::choices:
            break;
    }
    return 0.0;
}

/** The inverse of inUnit for a number in the unit (typed, or a host's plain value). Bass Cut and
    Pre-Delay limit it to their range; the linear law leaves that to the caller. */
float fromUnit (const Description& parameter, float x) noexcept
{
    const auto minimum = (double)parameter.minimum, maximum = (double)parameter.maximum;
    switch (parameter.law)
    {
        case Law::bassCutHertz:
            return (float)((limit ((double)x, minimum, maximum) - minimum) / (maximum - minimum));
        case Law::delayMilliseconds:
        {
            // Single precision up to 1 ms, as typed text has always been read.
            const auto y = x > parameter.maximum ? parameter.maximum : std::max (parameter.minimum, x);
            if (y <= 1.0f)
                return 0.33f * y;
            return (float)(std::log ((double)y / 0.0468) / 9.2755);
        }
        case Law::linear:
            return (float)(((double)x - minimum) / (maximum - minimum));
        case Law::choices:
            break;
    }
    return 0.0f;
}

/** The text's digits: one decimal for hertz, two below 100 ms and one above, two for the linear law. */
int decimalsFor (const Description& parameter, double x) noexcept
{
    switch (parameter.law)
    {
        case Law::bassCutHertz:
            return 1;
        case Law::delayMilliseconds:
            return x < 100.0 ? 2 : 1;
        case Law::linear:
        case Law::choices:
            break;
    }
    return 2;
}

// A choice's plain value: a switch's index, otherwise the number its entry shows (the damper's 1 .. 10).
float choicePlain (const Description& parameter, int index) noexcept
{
    return parameter.isSwitch ? (float)index : (float)readLeadingNumber (parameter.choices[(size_t)index]);
}
} // namespace

PlainRange plainRange (const Description& parameter) noexcept
{
    if (!parameter.isChoice())
        return {parameter.minimum, parameter.maximum, false};
    return {choicePlain (parameter, 0), choicePlain (parameter, parameter.numChoices - 1), true};
}

float toPlain (const Description& parameter, float normalised) noexcept
{
    const auto v = limit ((double)normalised, 0.0, 1.0);
    if (!parameter.isChoice())
        return (float)inUnit (parameter, v);
    return choicePlain (parameter, (int)std::lround (v * (parameter.numChoices - 1)));
}

float fromPlain (const Description& parameter, float plain) noexcept
{
    const auto range = plainRange (parameter);
    const auto x = limit ((double)plain, range.minimum, range.maximum);
    if (!parameter.isChoice())
        return (float)limit ((double)fromUnit (parameter, (float)x), 0.0, 1.0);

    auto nearest = 0;
    for (auto i = 1; i < parameter.numChoices; ++i)
        if (std::abs (choicePlain (parameter, i) - x) < std::abs (choicePlain (parameter, nearest) - x))
            nearest = i;
    return (float)nearest / (float)(parameter.numChoices - 1);
}

const Description* find (std::string_view id) noexcept
{
    for (const auto& parameter : table)
        if (id == parameter.id)
            return &parameter;
    return nullptr;
}

double bassCutHertz (double v) noexcept
{
    const auto& range = describe (bassCut);
    return (range.maximum - range.minimum) * v + range.minimum;
}

double delayMilliseconds (double v) noexcept
{
    // Linear up to 1 ms, then exponential, so the knob spends its travel on useful times; the last
    // millisecond below the maximum is the maximum.
    const auto maximum = (double)describe (delay).maximum;
    auto ms = v <= 0.33 ? v * 3.03 : std::exp (v * 9.2755) * 0.0468;
    return ms > maximum - 1.0 ? maximum : ms;
}

float knobPosition (const Description& parameter, float normalised) noexcept
{
    if (!parameter.knobHasCurve())
        return normalised;
    const auto octaves = std::log (inUnit (parameter, limit ((double)normalised, 0.0, 1.0)) / parameter.minimum);
    return (float)(octaves / std::log ((double)parameter.maximum / parameter.minimum));
}

float valueAtKnobPosition (const Description& parameter, float position) noexcept
{
    if (!parameter.knobHasCurve())
        return position;
    const auto ratio = (double)parameter.maximum / parameter.minimum;
    return fromUnit (parameter, (float)(parameter.minimum * std::pow (ratio, limit ((double)position, 0.0, 1.0))));
}

std::string valueToText (const Description& parameter, float normalised)
{
    if (parameter.isChoice())
        return {};
    const auto x = inUnit (parameter, (double)normalised);
    const auto decimals = decimalsFor (parameter, x);
    const auto separator = parameter.law == Law::linear ? "" : " ";
    return fixedPoint (roundHalfAway (x * std::pow (10.0, decimals)), decimals, decimals + 1) + separator +
           parameter.unit;
}

float textToValue (const Description& parameter, std::string_view text) noexcept
{
    if (parameter.isChoice())
        return 0.0f;
    return fromUnit (parameter, (float)readLeadingNumber (text));
}

} // namespace QVT::Parameters
