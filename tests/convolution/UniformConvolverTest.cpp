/*
 * Checks UniformConvolver against the double-precision direct convolution from the shared test
 * helpers. A parameterized suite runs given or noise responses through runInCalls with ragged call
 * lengths. Standalone tests cover refusal of block size zero, silence from an empty response,
 * mid-stream updates that allocate nothing, refusal of updates needing more partitions, staged
 * block work matching process to the bit, and reuse after reset.
 */
#include "AllocationCounter.h"
#include "UniformConvolver.h"
#include "SignalAssertions.h"

#include <gtest/gtest.h>

using fftconvolver::UniformConvolver;
using namespace nimbrel::test;

namespace
{
// Float convolution against the double-precision oracle, relative to 1 + |expected|.
constexpr double tolerance = 2e-5;

// One case: a named response, the block size passed to init, and the call lengths handed to
// runInCalls.
struct UniformCase
{
    const char* name;
    std::vector<float> ir; // empty: noise of irLen samples
    size_t irLen;
    size_t blockSize;
    std::vector<size_t> calls;
};

class UniformConvolverMatchesDirect : public ::testing::TestWithParam<UniformCase>
{
};
} // namespace

TEST_P (UniformConvolverMatchesDirect, equalsTimeDomainConvolution)
{
    const auto& c = GetParam();
    // The input is always 2000 samples, so in responseLongerThanInput the 2500-sample response
    // outlasts it.
    const auto ir = c.ir.empty() ? noise (c.irLen, 11) : c.ir;
    const auto x = noise (2000, 5);

    UniformConvolver conv;
    ASSERT_TRUE (conv.init (c.blockSize, ir.data(), ir.size()));
    expectMatches (runInCalls (conv, x, c.calls), directConvolution (x, ir), tolerance);
}

INSTANTIATE_TEST_SUITE_P (Responses, UniformConvolverMatchesDirect,
                          ::testing::Values (UniformCase{"identityAnySplit", {1.0f}, 0, 64, {1, 7, 64, 67, 197}},
                                             UniformCase{
                                                 "delayByTwoAcrossBlocks", {0.0f, 0.0f, 1.0f}, 0, 4, {1, 3, 5, 7}},
                                             UniformCase{"blockOfOneUsesTwoPointTransforms", {}, 37, 1, {1, 2, 5}},
                                             UniformCase{"blockRoundedUpTo128", {}, 300, 100, {100, 128, 1}},
                                             UniformCase{"onePastABlock", {}, 65, 64, {64, 1, 63, 200}},
                                             UniformCase{"manyPartitionsRagged", {}, 1000, 32, {1, 7, 32, 35, 101}},
                                             UniformCase{"responseLongerThanInput", {}, 2500, 256, {256, 259, 773}}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (UniformConvolver, refusesBlockSizeZeroAndOutputsSilenceWithoutResponse)
{
    const auto ir = noise (10, 1);
    UniformConvolver conv;
    EXPECT_FALSE (conv.init (0, ir.data(), ir.size()));
    // An empty response is accepted; the output buffer is preset to 5.0 so the check below proves
    // process overwrites it with zeros.
    EXPECT_TRUE (conv.init (64, ir.data(), 0));

    const auto x = noise (100, 2);
    std::vector<float> y (100, 5.0f);
    conv.process (x.data(), y.data(), y.size());
    EXPECT_EQ (y, std::vector<float> (100, 0.0f));
}

// After the switch partition 0 uses the new response at once and the older partitions from the
// next block on; S blocks later nothing computed with the old response remains in the output,
// which then equals the new response's convolution over the whole input.
TEST (UniformConvolver, updateMatchesNewResponseOnceHistoryHasPassed)
{
    const size_t b = 64;
    const auto oldIr = noise (640, 21);
    const auto x = noise (4000, 22);
    // 1000 = 15 * 64 + 40, so the switch lands 40 samples into the sixteenth block.
    const size_t switchAt = 1000; // mid-block

    // Lengths tried: the same 640; 600, which at 64 per block still needs ten partitions; 130,
    // which needs three; and a single sample.
    for (size_t newLen : {size_t (640), size_t (600), size_t (130), size_t (1)})
    {
        SCOPED_TRACE ("new length " + std::to_string (newLen));
        const auto newIr = noise (newLen, 23);
        UniformConvolver conv;
        ASSERT_TRUE (conv.init (b, oldIr.data(), oldIr.size()));

        std::vector<float> y (x.size());
        conv.process (x.data(), y.data(), switchAt);
        {
            nimbrel::test::AllocationCounter allocations;
            EXPECT_TRUE (conv.update (newIr.data(), newIr.size()));
            conv.process (x.data() + switchAt, y.data() + switchAt, x.size() - switchAt);
            EXPECT_EQ (allocations.count(), 0u);
        }
        // Worked: 1000 / 64 = 15, plus 1, plus 640 / 64 = 10 gives 26 blocks, so the comparison
        // starts at sample 1664.
        const size_t settled = (switchAt / b + 1 + oldIr.size() / b) * b;
        expectMatches (y, directConvolution (x, newIr), tolerance, settled);
    }
}

TEST (UniformConvolver, refusesUpdateNeedingMorePartitionsAndChangesNothing)
{
    const auto ir = noise (256, 31);
    // 257 samples need a fifth 64-sample partition where the 256-sample response used four.
    const auto longer = noise (257, 32);
    const auto x = noise (1500, 33);

    // Both get identical input and calls, but only one is offered the longer update, so equal
    // outputs show the refusal left no trace.
    UniformConvolver refused, untouched;
    refused.init (64, ir.data(), ir.size());
    untouched.init (64, ir.data(), ir.size());

    std::vector<float> a (x.size()), b (x.size());
    refused.process (x.data(), a.data(), 500);
    untouched.process (x.data(), b.data(), 500);
    EXPECT_FALSE (refused.update (longer.data(), longer.size()));
    refused.process (x.data() + 500, a.data() + 500, 1000);
    untouched.process (x.data() + 500, b.data() + 500, 1000);
    EXPECT_EQ (a, b);
}

TEST (UniformConvolver, stagedBlockGivesTheSameFloatsAsProcess)
{
    const auto ir = noise (1000, 41);
    const auto x = noise (128 * 12, 42);
    UniformConvolver whole, staged;
    whole.init (128, ir.data(), ir.size());
    staged.init (128, ir.data(), ir.size());

    std::vector<float> a (x.size()), b (x.size());
    for (size_t block = 0; block < 12; ++block)
    {
        whole.process (x.data() + block * 128, a.data() + block * 128, 128);
        ASSERT_TRUE (staged.isBetweenBlocks());
        staged.beginBlock (x.data() + block * 128);
        // Cut the work at every kind of place: inside either transform and between products.
        for (size_t units = 0; units < staged.blockWork(); units += block % 5 + 1)
            staged.advanceBlock (units);
        staged.finishBlock (b.data() + block * 128);
    }
    EXPECT_EQ (a, b);
}

TEST (UniformConvolver, resetReturnsToEmptyAndAllowsReuse)
{
    const auto ir = noise (500, 51);
    UniformConvolver conv;
    conv.init (64, ir.data(), ir.size());
    // Updating before reset makes reset clear a convolver whose response has already changed.
    conv.update (ir.data(), 100);
    conv.reset();
    // A capacity of zero after reset leaves no partitions, so even a one-sample update is refused
    // until init runs again.
    EXPECT_EQ (conv.segmentCapacity(), 0u);
    EXPECT_FALSE (conv.update (ir.data(), 1));

    const auto x = noise (700, 52);
    // Reinitializing with block size 32 instead of 64 checks that reset leaves no trace of the old
    // layout.
    ASSERT_TRUE (conv.init (32, ir.data(), ir.size()));
    expectMatches (runInCalls (conv, x, {50}), directConvolution (x, ir), tolerance);
}
