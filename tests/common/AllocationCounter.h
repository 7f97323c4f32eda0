#pragma once

#include <cstddef>

namespace nimbrel::test
{
/** Counts heap allocations made by the calling thread while an instance is alive. The test
    binaries replace the global operator new with a counting one; production code is untouched.

        AllocationCounter counter;
        engine.processFloat (...);
        EXPECT_EQ (counter.count(), 0u);
*/
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const noexcept;

private:
    std::size_t start;
};

} // namespace nimbrel::test
