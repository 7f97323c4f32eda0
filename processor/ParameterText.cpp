/*
 * Turns normalised 0–1 values into display text for three laws (linear, logarithmic bass cut and
 * pre-delay) and reads such text back. The ToText functions round half away from zero to a whole
 * count of hundredths or tenths, and fixedPoint inserts the point. The FromText functions take the
 * leading number, clamp it for bass cut and delay, and invert the law.
 */
#include "ParameterText.h"

#include <cmath>

namespace QVT::ParameterText
{
namespace
{
// |n| in decimal with at least minDigits digits, a point before the last `decimals` digits,
// a minus sign for negative n, cut to five characters.
juce::String fixedPoint (double n, int decimals, int minDigits)
{
    auto digits = juce::String ((juce::int64)std::abs (n));
    while (digits.length() < minDigits)
        digits = "0" + digits;

    // With decimals 2 and minDigits 3, n = 1660 gives "16.60" and n = 10000 gives "100.00", cut
    // below to "100.0". n = 5 is padded to "005" first, giving "0.05".
    auto text = digits.dropLastCharacters (decimals) + "." + digits.getLastCharacters (decimals);
    if (n < 0)
        text = "-" + text;
    return text.substring (0, 5);
}

double roundHalfAway (double x)
{
    return std::round (x);
}

constexpr double logTen = 2.3025851249694824;
constexpr double logHundred = 4.605170249938965;
} // namespace

float leadingNumber (const juce::String& text)
{
    return (float)text.getDoubleValue();
}

juce::String linearToText (float normalised, float minimum, float maximum, const juce::String& label)
{
    auto display = (float)((double)minimum + (double)normalised * ((double)maximum - (double)minimum));
    auto n = roundHalfAway ((double)display * 100.0);
    return fixedPoint (n, 2, 3) + label;
}

float linearFromText (const juce::String& text, float minimum, float maximum)
{
    auto x = (double)leadingNumber (text);
    return (float)((x - minimum) / ((double)maximum - (double)minimum));
}

juce::String bassCutToText (float normalised)
{
    // Normalised 0 gives about 10 Hz and 1 about 1000 Hz, kept to tenths; 10000 tenths becomes
    // "1000." after the five-character cut.
    auto hz = std::exp ((double)normalised * logHundred + logTen);
    return fixedPoint (roundHalfAway (hz * 10.0), 1, 2) + " Hz";
}

float bassCutFromText (const juce::String& text)
{
    auto x = leadingNumber (text);
    auto y = x > 1000.0f ? 1000.0f : std::max (10.0f, x);
    return (float)(((double)std::log (y) - logTen) / logHundred);
}

double delayMilliseconds (double v)
{
    auto ms = v <= 0.33 ? v * 3.03 : std::exp (v * 9.2755) * 0.0468;
    return ms > 499.0 ? 500.0 : ms;
}

juce::String delayToText (float normalised)
{
    auto ms = delayMilliseconds ((double)normalised);
    // Two decimals below 100 ms and one above: 0.5 ms gives "0.50" and 500 ms gives "500.0".
    auto decimals = ms < 100.0 ? 2 : 1;
    auto n = roundHalfAway (ms * std::pow (10.0, decimals));
    return fixedPoint (n, decimals, decimals + 1) + " ms";
}

float delayFromText (const juce::String& text)
{
    auto x = leadingNumber (text);
    auto y = x > 500.0f ? 500.0f : std::max (0.0f, x);
    // Up to 1 ms the linear branch is inverted, with 1 ms mapping to 0.33, the point where
    // delayMilliseconds switches laws.
    if (y <= 1.0f)
        return 0.33f * y;
    return (float)(std::log ((double)y / 0.0468) / 9.2755);
}

} // namespace QVT::ParameterText
