#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace QVT
{
/** A plain decimal number read from the start of a text. */
struct DecimalNumber
{
    double value = 0.0; // infinite when the exponent is too large for a double
    size_t length = 0;  // characters the number takes
};

/** The one number reader of the program: a plain decimal number ("12", "-0.5", "1e3", ".25",
    "+7.") at the very start of the text, no white space before it. Unlike strtod it takes no
    "inf", "nan" or hexadecimal forms and ignores the locale. Empty when the text does not start
    with a number. Any thread; allocates nothing. */
[[nodiscard]] std::optional<DecimalNumber> readDecimalNumber (std::string_view text) noexcept;

/** The whole text is one finite plain decimal number. */
[[nodiscard]] std::optional<double> readWholeDecimalNumber (std::string_view text) noexcept;

/** The number a typed value starts with, read as the parameters' text fields read it: white
    space first is skipped, "inf" and "nan" (after an optional sign) are taken as such, and text
    that starts with no number gives 0. */
[[nodiscard]] double readLeadingNumber (std::string_view text) noexcept;

} // namespace QVT
