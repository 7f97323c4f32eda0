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

constexpr double logTen = 2.3025851249694824;
constexpr double logHundred = 4.605170249938965;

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

// 10 Hz * 100^v.
std::string bassCutToText (float normalised)
{
    auto hz = std::exp ((double)normalised * logHundred + logTen);
    return fixedPoint (roundHalfAway (hz * 10.0), 1, 2) + " Hz";
}

float bassCutFromText (std::string_view text) noexcept
{
    auto x = leadingNumber (text);
    auto y = x > 1000.0f ? 1000.0f : std::max (10.0f, x);
    return (float)(((double)std::log (y) - logTen) / logHundred);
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

const Description* find (std::string_view id) noexcept
{
    for (const auto& parameter : table)
        if (id == parameter.id)
            return &parameter;
    return nullptr;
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
