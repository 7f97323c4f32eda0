#pragma once

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <vector>

namespace nimbrel::test
{
/** Fails the calling test when the lengths differ or a sample from `from` on differs from the
    expected one beyond firstMismatch's relative tolerance, naming the first such sample. */
template <typename A, typename B>
void expectMatches (const std::vector<A>& actual, const std::vector<B>& expected, double relativeTolerance,
                    size_t from = 0)
{
    ASSERT_EQ (actual.size(), expected.size());
    const auto at = firstMismatch (actual, expected, from, relativeTolerance);
    ASSERT_EQ (at, none) << "sample " << at << ": " << actual[at] << ", not " << expected[at];
}

} // namespace nimbrel::test
