/*
 * Finds where a plain decimal number ends by scanning sign, digits, point and exponent, then
 * converts that span with std::from_chars and settles out-of-range results itself. The two other
 * readers build on this scan: one needs the whole text to be one finite number, the other skips
 * white space and accepts inf and nan.
 */
#include "DecimalNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace QVT
{
namespace
{
bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool startsWithWord (std::string_view text, std::string_view word) noexcept
{
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if ((text[i] | 0x20) != word[i])
            return false;
    return true;
}
} // namespace

std::optional<DecimalNumber> readDecimalNumber (std::string_view text) noexcept
{
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t mantissaStart = i;

    size_t digits = 0, leadingDigits = 0;
    bool significant = false;
    while (i < text.size() && isDigit (text[i]))
    {
        significant = significant || text[i] != '0';
        // Counts integer digits from the first non-zero one, so "007.5" gives 1; this is the
        // magnitude used below to judge overflow against underflow.
        leadingDigits += significant ? 1 : 0;
        ++i, ++digits;
    }
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        while (i < text.size() && isDigit (text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;

    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t j = i + 1;
        const bool negativeExponent = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        // An 'e' with no digits after it is not part of the number: "2e+" reads as 2 with length
        // 1.
        if (j < text.size() && isDigit (text[j]))
        {
            while (j < text.size() && isDigit (text[j]))
            {
                // Capped at 100000, far past any double exponent, so the multiplication cannot
                // overflow a long.
                exponent = std::min (exponent * 10 + (text[j] - '0'), 100000L);
                ++j;
            }
            exponent = negativeExponent ? -exponent : exponent;
            i = j;
        }
    }

    DecimalNumber number;
    number.length = i;
    // from_chars takes no '+' and reads independently of the locale.
    const auto* first = text.data() + (negative ? 0 : mantissaStart);
    const auto result = std::from_chars (first, text.data() + i, number.value);
    // On this error from_chars leaves value untouched, so sign and magnitude are decided here.
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large a magnitude overflows, too small a one underflows.
        const bool overflow = (long)leadingDigits + exponent > 0;
        const double magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
        number.value = negative ? -magnitude : magnitude;
    }
    return number;
}

std::optional<double> readWholeDecimalNumber (std::string_view text) noexcept
{
    const auto number = readDecimalNumber (text);
    if (!number || number->length != text.size() || !std::isfinite (number->value))
        return std::nullopt;
    return number->value;
}

double readLeadingNumber (std::string_view text) noexcept
{
    const auto start = text.find_first_not_of (" \t\n\r\f\v");
    if (start == std::string_view::npos)
        return 0.0;
    text.remove_prefix (start);

    const bool negative = !text.empty() && text[0] == '-';
    const auto unsignedText = !text.empty() && (text[0] == '-' || text[0] == '+') ? text.substr (1) : text;
    // Checked before readDecimalNumber, which rejects these words; "Infinity" also matches, since
    // only the prefix is compared.
    if (startsWithWord (unsignedText, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (startsWithWord (unsignedText, "inf"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    const auto number = readDecimalNumber (text);
    return number ? number->value : 0.0;
}

} // namespace QVT
