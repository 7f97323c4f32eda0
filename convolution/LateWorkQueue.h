#pragma once

#include "SplitComplex.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace fftconvolver
{
class MultiStageConvolver;

/** Late stages of one partition length in convolvers whose windows start together (those reading
    one late input history, initSharedLate, and their fronts): each window's work of all of them
    is done one stage after another, spread over the window's steps, so that they share one
    running sum and one transform state instead of each keeping its own (with ten slots of
    8192-sample partitions, about 190 KB each). All members run on one thread. */
class LateWorkQueue
{
public:
    /** For late partitions of T samples. Allocates. */
    explicit LateWorkQueue (size_t tailBlockSize);

    size_t blockSize() const noexcept { return sharedSum.size() - 1; }
    SplitComplex& sum() noexcept { return sharedSum; }
    double* transformState() noexcept { return sharedState.get(); }

    /** The late work of a window runs in at most this many of its steps. Each turn of late work
        pushes the early stages' data out of the cache, and they pay to bring it back, so fewer,
        larger turns cost less on average: a turn in every step costs 4–12 % more than doing it
        all at once, this many a few per cent, while every turn stays small. */
    static constexpr size_t turnsPerWindow = 16;

    /** Makes room for one more member, so that enlisting never allocates. Allocates. */
    void reserveMember();

    /** A member has begun its staged block: it joins the end of the queue. The first of a new
        window, which finds all earlier work done, starts the queue afresh. */
    void enlist (MultiStageConvolver& member);
    /** A member's staged block is abandoned (its input restarted): it leaves the queue. */
    void withdraw (MultiStageConvolver& member);
    /** Step `step` of the window (1 … steps) has been reached: the work is brought up to that share
        of the whole, in a few larger turns; at the last step all of it is done. */
    void advance (size_t step, size_t steps);
    /** Does all the window's work that remains. */
    void completeAll() { work (total, true); }

private:
    SplitComplex sharedSum;
    std::unique_ptr<double[]> sharedState;
    std::vector<MultiStageConvolver*> members; // in turn order
    std::vector<size_t> memberUnits;           // each one's block's units
    size_t room = 0;                           // members reserved for
    size_t turn = 0;                           // the member whose block is under way
    bool turnStarted = false;                  // its sum has been cleared
    size_t total = 0;                          // units of all members' blocks
    size_t completed = 0;                      // units of the members before `turn`

    void work (size_t target, bool finishAll);
};

} // namespace fftconvolver
