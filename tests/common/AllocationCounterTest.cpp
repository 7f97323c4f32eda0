/*
 * Checks that the counter sees a growing vector's allocations, and that a counter started later
 * sees none when only an existing element is written.
 */
#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST (AllocationCounter, seesAGrowingVectorAndNothingElse)
{
    nimbrel::test::AllocationCounter counter;
    EXPECT_EQ (counter.count(), 0u);

    std::vector<int> v;
    v.push_back (1);
    v.push_back (2);
    EXPECT_GE (counter.count(), 2u);

    nimbrel::test::AllocationCounter quiet;
    v[0] = 3;
    EXPECT_EQ (quiet.count(), 0u);
}
