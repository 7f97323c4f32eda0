#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace fftconvolver
{
/** Operation counts of partitioned convolution, in flops per output sample of one channel, as
    the literature on non-uniform partitions models them (Gardner 1995; García 2002; Wefers 2015):
    a uniform stage of partition length B takes, per B samples, one forward and one inverse real
    transform of 2B points and one complex multiply-accumulate (8 flops) per bin and partition.
    Preparing thread or benchmarks; allocates only in bestPartition. */
namespace PartitionModel
{
/** A real transform of n points: 2.5 n log2 n flops. */
inline double transformFlops (size_t n)
{
    return n < 2 ? 0.0 : 2.5 * (double)n * std::log2 ((double)n);
}

inline size_t partitionsFor (size_t length, size_t blockSize)
{
    return (length + blockSize - 1) / blockSize;
}

/** One uniform stage of `partitions` partitions of blockSize. */
inline double stageFlops (size_t blockSize, size_t partitions)
{
    return (2.0 * transformFlops (2 * blockSize) + 8.0 * (double)partitions * (double)(blockSize + 1)) /
           (double)blockSize;
}

/** The former three-stage layout: [0, T) and [T, 2T) each in partitions of H (two delay lines,
    each with its own transforms), the rest in partitions of T. */
inline double threeStageFlops (size_t headBlock, size_t lateBlock, size_t length)
{
    const size_t h = headBlock, t = lateBlock;
    double flops = stageFlops (h, partitionsFor (std::min (t, length), h));
    if (length > t)
        flops += stageFlops (h, partitionsFor (std::min (t, length - t), h));
    if (length > 2 * t)
        flops += stageFlops (t, partitionsFor (length - 2 * t, t));
    return flops;
}

/** The layout of MultiStageConvolver without fronts: [0, 2T) in partitions of H, the rest in
    partitions of T. */
inline double twoStageFlops (size_t headBlock, size_t lateBlock, size_t length)
{
    const size_t h = headBlock, t = lateBlock;
    double flops = stageFlops (h, partitionsFor (std::min (2 * t, length), h));
    if (length > 2 * t)
        flops += stageFlops (t, partitionsFor (length - 2 * t, t));
    return flops;
}

/** The late partition length T (a power of two from 2H to maxLateBlock) for which the
    two-stage layout costs least on a response of `length` samples. */
inline size_t bestLateBlock (size_t headBlock, size_t length, size_t maxLateBlock = 65536)
{
    size_t best = 2 * headBlock;
    for (size_t t = 2 * headBlock; t <= maxLateBlock; t *= 2)
        if (twoStageFlops (headBlock, t, length) < twoStageFlops (headBlock, best, length))
            best = t;
    return best;
}

/** The highest power of two in `blocks` (a set of powers of two, one bit each) between H and T,
    exclusive: the front block of a multi-stage convolver (H, T); 0 for none. */
inline size_t frontBlockOf (size_t blocks, size_t headBlock, size_t lateBlock)
{
    for (size_t f = lateBlock / 2; f > headBlock; f /= 2)
        if ((blocks & f) != 0)
            return f;
    return 0;
}

/** The layout (H, T) with front blocks (MultiStageConvolver's front): the first 2T samples in a
    layout (H, F) of their own, F the highest of the front blocks, the rest in partitions of T. No
    front blocks: the two-stage layout. */
inline double layoutFlops (size_t headBlock, size_t frontBlocks, size_t lateBlock, size_t length)
{
    const size_t f = frontBlockOf (frontBlocks, headBlock, lateBlock);
    if (f == 0)
        return twoStageFlops (headBlock, lateBlock, length);
    const size_t t = lateBlock;
    double flops = layoutFlops (headBlock, frontBlocks & (f - 1), f, std::min (2 * t, length));
    if (length > 2 * t)
        flops += stageFlops (t, partitionsFor (length - 2 * t, t));
    return flops;
}

struct Layout
{
    size_t frontBlocks, lateBlock; // frontBlocks: one bit per front block, 0 for none
};

/** The layout with the fewest flops for a response of `length` samples at head block H: late
    partitions T from 2H to maxLateBlock, and any set of front blocks between H and T. */
inline Layout bestLayout (size_t headBlock, size_t length, size_t maxLateBlock = 65536)
{
    Layout best{0, 2 * headBlock};
    double bestFlops = layoutFlops (headBlock, 0, best.lateBlock, length);
    for (size_t t = 2 * headBlock; t <= std::max (maxLateBlock, 2 * headBlock); t *= 2)
        for (size_t blocks = 0; blocks < t; blocks += 2 * headBlock) // the bits above H and below T
        {
            const double flops = layoutFlops (headBlock, blocks, t, length);
            if (flops < bestFlops)
                best = {blocks, t}, bestFlops = flops;
        }
    return best;
}

struct Stage
{
    size_t blockSize, offset, partitions;
};

/** The non-uniform partition with the fewest flops for a response of `length` at head block
    H: a stage of H from 0, then stages of growing powers of two, each starting at a multiple of
    its partition length and at least two of them in (so that its work can be spread over the
    following window at zero latency). Dynamic programming over (partition length, offset). */
inline std::vector<Stage> bestPartition (size_t headBlock, size_t length, double* flopsOut = nullptr)
{
    constexpr size_t maxInner = 64; // partitions of a stage that another follows
    struct Choice
    {
        double flops;
        size_t partitions, nextBlock;
    };
    std::map<std::pair<size_t, size_t>, Choice> memo;
    auto solve = [&] (auto& self, size_t block, size_t offset) -> Choice
    {
        const auto key = std::make_pair (block, offset);
        if (auto it = memo.find (key); it != memo.end())
            return it->second;
        const size_t rest = partitionsFor (length - offset, block);
        Choice best{stageFlops (block, rest), rest, 0};
        for (size_t n = 1; n < rest && n <= maxInner; ++n)
        {
            const size_t next = offset + n * block;
            for (size_t b = 2 * block; 2 * b <= next && b <= 65536; b *= 2)
            {
                if (next % b != 0)
                    continue;
                const double flops = stageFlops (block, n) + self (self, b, next).flops;
                if (flops < best.flops)
                    best = {flops, n, b};
            }
        }
        memo[key] = best;
        return best;
    };
    std::vector<Stage> stages;
    size_t block = headBlock, offset = 0;
    const auto first = solve (solve, block, offset);
    if (flopsOut != nullptr)
        *flopsOut = first.flops;
    for (;;)
    {
        const auto c = solve (solve, block, offset);
        stages.push_back ({block, offset, c.partitions});
        if (c.nextBlock == 0)
            break;
        offset += c.partitions * block;
        block = c.nextBlock;
    }
    return stages;
}
} // namespace PartitionModel
} // namespace fftconvolver
