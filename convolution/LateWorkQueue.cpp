/*
 * Runs the late blocks of enlisted convolvers one after another, spread over a window's steps.
 * enlist appends a member with its block's units, advance turns the step into a target share of
 * the total, and work runs whole turns up to that target, advancing the current member partly when
 * its block would pass it. turn, turnStarted and completed track progress, and withdraw keeps them
 * consistent when a member leaves.
 */
#include "LateWorkQueue.h"
#include "MultiStageConvolver.h"

namespace fftconvolver
{
LateWorkQueue::LateWorkQueue (size_t tailBlockSize) :
    sharedSum (tailBlockSize + 1), sharedState (std::make_unique<double[]> (2 * tailBlockSize))
{
}

void LateWorkQueue::reserveMember()
{
    ++room;
    members.reserve (room);
    memberUnits.reserve (room);
}

void LateWorkQueue::enlist (MultiStageConvolver& member)
{
    // Each member enlists once a window, after the last window's work was done at its last step;
    // should one that stopped running ever be left in the queue, its work is done first.
    if (members.size() == room)
        completeAll();
    // turn at the end means every earlier block finished, so this enlist starts a new window's
    // queue.
    if (turn == members.size())
    {
        members.clear();
        memberUnits.clear();
        turn = 0;
        turnStarted = false;
        total = 0;
        completed = 0;
    }
    const size_t units = member.lateConvolver.blockWork();
    members.push_back (&member);
    memberUnits.push_back (units);
    total += units;
    member.enlisted = true;
}

void LateWorkQueue::withdraw (MultiStageConvolver& member)
{
    member.enlisted = false;
    for (size_t i = 0; i < members.size(); ++i)
    {
        if (members[i] != &member)
            continue;
        const size_t units = memberUnits[i];
        total -= units;
        // Erasing an earlier member shifts the current one down an index, and its units had been
        // counted as completed.
        if (i < turn)
            completed -= units, --turn;
        else if (i == turn)
            turnStarted = false; // the next member's turn clears the sum
        members.erase (members.begin() + (long)i);
        memberUnits.erase (memberUnits.begin() + (long)i);
        return;
    }
}

void LateWorkQueue::advance (size_t step, size_t steps)
{
    if (step >= steps)
    {
        completeAll();
        return;
    }
    // For example, steps 63 gives stride 4; with total 100, step 4 targets (400 + 62) / 63 = 7
    // units, rounding up.
    const size_t stride = (steps + turnsPerWindow - 1) / turnsPerWindow;
    if (step % stride == 0)
        work ((total * step + steps - 1) / steps, false);
}

void LateWorkQueue::work (size_t target, bool finishAll)
{
    while (turn < members.size())
    {
        auto& member = *members[turn];
        auto& late = member.lateConvolver;
        if (!turnStarted)
        {
            late.startTurn();
            turnStarted = true;
        }
        const size_t units = memberUnits[turn];
        // Advancing by target − completed units brings only part of this member's block to the
        // target.
        if (!finishAll && completed + units > target)
        {
            if (target > completed)
                late.advanceBlock (target - completed);
            return;
        }
        member.finishLateBlock();
        completed += units;
        ++turn;
        turnStarted = false;
    }
}

} // namespace fftconvolver
