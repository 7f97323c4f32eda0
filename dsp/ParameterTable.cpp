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

float leadingNumber (std::string_view text) noexcept
{
    return (float)readLeadingNumber (text);
}

std::string linearToText (float normalised, float minimum, float maximum, const char* unit)
{
    auto display = (float)((double)minimum + (double)normalised * ((double)maximum - (double)minimum));
    return fixedPoint (roundHalfAway ((double)display * 100.0), 2, 3) + unit;
}

float linearFromText (std::string_view text, float minimum, float maximum) noexcept
{
    auto x = (double)leadingNumber (text);
    return (float)((x - minimum) / ((double)maximum - (double)minimum));
}

std::string bassCutToText (float normalised)
{
    return fixedPoint (roundHalfAway (bassCutHertz ((double)normalised) * 10.0), 1, 2) + " Hz";
}

std::string delayToText (float normalised)
{
    auto ms = delayMilliseconds ((double)normalised);
    auto decimals = ms < 100.0 ? 2 : 1;
    auto n = roundHalfAway (ms * std::pow (10.0, decimals));
    return fixedPoint (n, decimals, decimals + 1) + " ms";
}

// The inverse of delayMilliseconds.
float delayFromText (std::string_view text) noexcept
{
    auto x = leadingNumber (text);
    auto y = x > 500.0f ? 500.0f : std::max (0.0f, x);
    if (y <= 1.0f)
        return 0.33f * y;
    return (float)(std::log ((double)y / 0.0468) / 9.2755);
}
} // namespace

namespace
{
constexpr float bassCutMinimumHz = 10.0f, bassCutMaximumHz = 1000.0f;
constexpr float delayMaximumMs = 500.0f;

double limit (double x, double low, double high) noexcept
{
    return x < low ? low : x > high ? high : x;
}

// The inverse of bassCutHertz, limited to the range.
double bassCutFromHertz (double hz) noexcept
{
    return (limit (hz, bassCutMinimumHz, bassCutMaximumHz) - bassCutMinimumHz) / (bassCutMaximumHz - bassCutMinimumHz);
}

float bassCutFromText (std::string_view text) noexcept
{
    return (float)bassCutFromHertz ((double)leadingNumber (text));
}

// A choice's plain value: a switch's index, otherwise the number its entry shows (the damper's 1 .. 10).
float choicePlain (const Description& parameter, int index) noexcept
{
    return parameter.isSwitch ? (float)index : (float)readLeadingNumber (parameter.choices[(size_t)index]);
}
} // namespace

PlainRange plainRange (const Description& parameter) noexcept
{
    switch (parameter.law)
    {
        case TextLaw::bassCutHertz:
            return {bassCutMinimumHz, bassCutMaximumHz, false};
        case TextLaw::delayMilliseconds:
            return {0.0f, delayMaximumMs, false};
        case TextLaw::linear:
            return {parameter.displayMinimum, parameter.displayMaximum, false};
        case TextLaw::choices:
            break;
    }
    return {choicePlain (parameter, 0), choicePlain (parameter, parameter.numChoices - 1), true};
}

float toPlain (const Description& parameter, float normalised) noexcept
{
    const auto v = limit ((double)normalised, 0.0, 1.0);
    const auto range = plainRange (parameter);
    switch (parameter.law)
    {
        case TextLaw::bassCutHertz:
            return (float)bassCutHertz (v);
        case TextLaw::delayMilliseconds:
            return (float)delayMilliseconds (v);
        case TextLaw::linear:
            return (float)((double)range.minimum + v * ((double)range.maximum - (double)range.minimum));
        case TextLaw::choices:
            break;
    }
    return choicePlain (parameter, (int)std::lround (v * (parameter.numChoices - 1)));
}

float fromPlain (const Description& parameter, float plain) noexcept
{
    const auto range = plainRange (parameter);
    const auto x = limit ((double)plain, range.minimum, range.maximum);
    switch (parameter.law)
    {
        case TextLaw::bassCutHertz:
            return (float)bassCutFromHertz (x);
        case TextLaw::delayMilliseconds:
            // The inverse of delayMilliseconds, as for typed text.
            return (float)limit (x <= 1.0 ? 0.33 * x : std::log (x / 0.0468) / 9.2755, 0.0, 1.0);
        case TextLaw::linear:
            return (float)((x - range.minimum) / ((double)range.maximum - (double)range.minimum));
        case TextLaw::choices:
            break;
    }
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
    return (bassCutMaximumHz - bassCutMinimumHz) * v + bassCutMinimumHz;
}

float knobPosition (const Description& parameter, float normalised) noexcept
{
    if (parameter.law != TextLaw::bassCutHertz)
        return normalised;
    const auto octaves = std::log (bassCutHertz (limit ((double)normalised, 0.0, 1.0)) / bassCutMinimumHz);
    return (float)(octaves / std::log ((double)bassCutMaximumHz / bassCutMinimumHz));
}

float valueAtKnobPosition (const Description& parameter, float position) noexcept
{
    if (parameter.law != TextLaw::bassCutHertz)
        return position;
    const auto ratio = (double)bassCutMaximumHz / bassCutMinimumHz;
    return (float)bassCutFromHertz (bassCutMinimumHz * std::pow (ratio, limit ((double)position, 0.0, 1.0)));
}

double delayMilliseconds (double v) noexcept
{
    // Linear up to 1 ms, then exponential, so the knob spends its travel on useful times.
    auto ms = v <= 0.33 ? v * 3.03 : std::exp (v * 9.2755) * 0.0468;
    return ms > 499.0 ? 500.0 : ms;
}

std::string valueToText (const Description& parameter, float normalised)
{
    switch (parameter.law)
    {
        case TextLaw::bassCutHertz:
            return bassCutToText (normalised);
        case TextLaw::delayMilliseconds:
            return delayToText (normalised);
        case TextLaw::linear:
            return linearToText (normalised, parameter.displayMinimum, parameter.displayMaximum, parameter.unit);
        case TextLaw::choices:
            break;
    }
    return {};
}

float textToValue (const Description& parameter, std::string_view text) noexcept
{
    switch (parameter.law)
    {
        case TextLaw::bassCutHertz:
            return bassCutFromText (text);
        case TextLaw::delayMilliseconds:
            return delayFromText (text);
        case TextLaw::linear:
            return linearFromText (text, parameter.displayMinimum, parameter.displayMaximum);
        case TextLaw::choices:
            break;
    }
    return 0.0f;
}

} // namespace QVT::Parameters
