/*
 * Tests three number readers. readDecimalNumber reads only the plain decimal at the start of the
 * text and reports its value and length, or nothing. readWholeDecimalNumber accepts only text that
 * is entirely one finite number. readLeadingNumber skips leading white space, accepts the words
 * for infinity and not-a-number, and reads 0 when there is no number.
 */
#include "DecimalNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct Case
{
    const char* text;
    // The value is not checked for these cases.
    size_t length; // 0: no number
    double value;
};

TEST (DecimalNumber, readsThePlainNumberAtTheStartAndNothingElse)
{
    // An exponent without digits is left unread, so "1e" reads as 1 with length 1. "0x20" stops
    // after its first digit.
    const Case cases[] = {
        {"12", 2, 12.0},        {"-0.5 ms", 4, -0.5},     {"+7.", 3, 7.0},    {".25%", 3, 0.25}, {"1e3", 3, 1000.0},
        {"1e", 1, 1.0},         {"2E-2x", 4, 0.02},       {"1e+", 1, 1.0},    {"0x20", 1, 0.0},  {"15.8 Hz", 4, 15.8},
        {"1e999", 5, HUGE_VAL}, {"-1e999", 6, -HUGE_VAL}, {"1e-999", 6, 0.0}, {"", 0, 0.0},      {".", 0, 0.0},
        {"-", 0, 0.0},          {" 5", 0, 0.0},           {"inf", 0, 0.0},    {"nan", 0, 0.0},   {"e5", 0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto number = QVT::readDecimalNumber (c.text);
        // An ASSERT, so the dereferences below run only when presence matched.
        ASSERT_EQ (number.has_value(), c.length > 0);
        if (!number)
            continue;
        EXPECT_EQ (number->length, c.length);
        EXPECT_EQ (number->value, c.value);
    }
}

TEST (DecimalNumber, wholeNumbersAreFiniteAndTakeTheWholeText)
{
    EXPECT_EQ (QVT::readWholeDecimalNumber ("2.5"), 2.5);
    EXPECT_EQ (QVT::readWholeDecimalNumber ("-0"), 0.0);
    // "1e999" is refused because it overflows to infinity, and "1e" because its 'e' is left
    // unread.
    for (const char* refused : {"2.5s", " 2", "1e999", "inf", "", "1e"})
    {
        SCOPED_TRACE (refused);
        EXPECT_FALSE (QVT::readWholeDecimalNumber (refused));
    }
}

TEST (DecimalNumber, typedValuesReadAsTheParametersTextFieldsRead)
{
    // White space first is skipped, the words for infinity and not-a-number count, and text without
    // a number reads 0.
    EXPECT_EQ (QVT::readLeadingNumber ("  100 Hz"), 100.0);
    EXPECT_EQ (QVT::readLeadingNumber ("Inf"), std::numeric_limits<double>::infinity());
    EXPECT_EQ (QVT::readLeadingNumber ("-inf ms"), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE (std::isnan (QVT::readLeadingNumber ("NaN")));
    EXPECT_EQ (QVT::readLeadingNumber ("abc"), 0.0);
    EXPECT_EQ (QVT::readLeadingNumber ("-x"), 0.0);
}
} // namespace
