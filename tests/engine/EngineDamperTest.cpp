// Damper changes: when they are heard, which value is heard, and what counts as time.
// A switch is observed as the first output sample that differs from an engine without it: the
// new slot's output is held at zero for 0.1 s after the switch and then starts to rise.

#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
using namespace nimbrel::test;

using Changes = std::vector<std::pair<int, float>>; // (block index, damper value)

/** Stereo noise through a fresh engine in blocks of `block`, damper changes before their block. */
Channels<double> render (double rate, int block, size_t length, const Changes& changes,
                         float selectionBeforePreparation = -1.0f, bool zeroBlocksBetween = false)
{
    EngineRig engine;
    if (selectionBeforePreparation >= 0.0f)
        engine->parameterChanged (QVT::Parameters::damper, selectionBeforePreparation);
    engine.prepare (rate, block);

    Channels<double> audio{noise<double> (length, 3, 0.5), noise<double> (length, 4, 0.5)};
    Channels<double> empty (2);
    int index = 0;
    for (size_t start = 0; start < length; start += (size_t)block, ++index)
    {
        for (const auto& [at, value] : changes)
            if (at == index)
                engine->parameterChanged (QVT::Parameters::damper, value);
        if (zeroBlocksBetween)
        {
            const double meter = engine->getMeterValue (0);
            engine.process (audio, start, 0);
            EXPECT_EQ (engine->getMeterValue (0), meter);
        }
        engine.process (audio, start, std::min ((size_t)block, length - start));
    }
    return audio;
}

int switchWait (double rate)
{
    return rate <= 50000 ? 49152 : 98304;
}

struct SwitchCase
{
    const char* name;
    double rate;
    int block;
    Changes changes; // block indices counted from 1.1 s after preparation
};

class DamperSwitch : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P (DamperSwitch, happensAfterTheWaitFromTheLastChangeAndUsesTheLastValue)
{
    auto c = GetParam();
    // Start 1.1 s after preparation, well inside the reverberation of the first blocks.
    const int settled = (int)std::ceil (1.1 * c.rate / c.block);
    for (auto& change : c.changes)
        change.first += settled;

    const int lastBlock = c.changes.back().first;
    const auto tenth = (size_t)(c.rate * 0.1);
    // The wait in samples, counted from the start of the block of the last change.
    const auto switchAt = (size_t)(lastBlock * c.block + switchWait (c.rate));
    const size_t length = switchAt + tenth + 2400;

    const auto unchanged = render (c.rate, c.block, length, {});
    const auto changed = render (c.rate, c.block, length, c.changes);
    const auto heard = switchHeardAt (changed, unchanged);
    EXPECT_GE (heard, switchAt + tenth + 1);
    EXPECT_LT (heard, switchAt + tenth + 1 + 48)
        << "the wait ended " << heard - switchAt - tenth - 1 << " samples late";

    if (c.changes.size() > 1)
    {
        const auto lastOnly = render (c.rate, c.block, length, {c.changes.back()});
        EXPECT_EQ (firstMismatch (changed[0], lastOnly[0]), none);
        EXPECT_EQ (firstMismatch (changed[1], lastOnly[1]), none);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Rates, DamperSwitch,
    ::testing::Values (SwitchCase{"at44100", 44100.0, 512, {{0, 9.0f}}},
                       SwitchCase{"at48000", 48000.0, 512, {{0, 9.0f}}},
                       SwitchCase{"at96000", 96000.0, 512, {{0, 9.0f}}},
                       SwitchCase{"blocksNotDividingTheWait", 44100.0, 500, {{0, 9.0f}}},
                       SwitchCase{"severalChangesWithinTheWait", 48000.0, 512, {{0, 1.0f}, {30, 7.0f}, {60, 2.0f}}}),
    [] (const auto& test) { return std::string (test.param.name); });

TEST (DamperSwitch, valueArrivingWithTheFirstBlockAfterPreparationIsSwitchedToAtOnce)
{
    // Prepared with tail 0, then tail 1 arrives with the first block. Once tail 0 has rung out
    // (2.2 s), the output must be that of an engine prepared with tail 1 from the start; had the
    // change waited for a second, tail 0 would still be ringing and tail 1 would lack that second.
    const double rate = 48000.0;
    const size_t length = 124800, from = 115200;
    const auto preparedWithIt = render (rate, 512, length, {}, 1.0f);

    auto worstAgainstPrepared = [&] (const Channels<double>& out)
    { return difference (out, preparedWithIt, from, length).relative(); };

    EXPECT_LT (worstAgainstPrepared (render (rate, 512, length, {{0, 1.0f}}, 0.0f)), 1e-9);
    EXPECT_GT (worstAgainstPrepared (render (rate, 512, length, {{1, 1.0f}}, 0.0f)), 1e-6)
        << "a change that waits is told apart within the compared time";
}

TEST (DamperSwitch, valueWithTheFirstBlockAfterPreparationReplacesTheLoadedTailOnly)
{
    // A restored project or the host's resend: the value is heard from the first sample, and no
    // switch follows, neither at once nor when the wait would end (covered by the rendered time).
    struct Case
    {
        float prepared, sent;
    };
    const size_t length = 49152 + 4800 + 9600;
    for (const auto& c : {Case{4.0f, 9.0f}, Case{4.0f, 4.0f}, Case{9.0f, 0.0f}})
    {
        SCOPED_TRACE (std::to_string (c.prepared) + " then " + std::to_string (c.sent));
        const auto sent = render (48000.0, 512, length, {{0, c.sent}}, c.prepared);
        const auto preparedWithIt = render (48000.0, 512, length, {}, c.sent);
        EXPECT_EQ (firstMismatch (sent[0], preparedWithIt[0]), none);
        EXPECT_EQ (firstMismatch (sent[1], preparedWithIt[1]), none);
    }
}

TEST (DamperSwitch, selectionsOutsideTheTailsTakeTheNearestTail)
{
    struct Case
    {
        float value;
        float same; // the selection it must sound like
    };
    const Case cases[] = {{-3.0f, 0.0f}, {-0.5f, 0.0f}, {4.9f, 4.0f}, {12.0f, 9.0f}, {1e30f, 9.0f}};

    const size_t length = 14400;
    auto withFirstBlock = [&] (float value) { return render (48000.0, 512, length, {{0, value}}); };
    EXPECT_NE (firstMismatch (withFirstBlock (0.0f)[0], withFirstBlock (9.0f)[0]), none)
        << "tails must be told apart within the rendered time";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (firstMismatch (withFirstBlock (c.value)[0], withFirstBlock (c.same)[0]), none);
    }

    // A value that is not a number changes nothing.
    EXPECT_EQ (firstMismatch (withFirstBlock (std::nanf (""))[0], render (48000.0, 512, length, {})[0]), none);
}

TEST (DamperSwitch, preparationCarriesOutAWaitingChange)
{
    // A change still waiting when the host changes the configuration is loaded by the
    // preparation; it must not be switched to a second time when its wait would have ended.
    const double rate = 48000.0;
    const size_t length = 72000;
    auto waiting = Channels<double>{noise<double> (14400, 1, 0.5), noise<double> (14400, 2, 0.5)};
    auto after = Channels<double>{noise<double> (length, 3, 0.5), noise<double> (length, 4, 0.5)};
    auto direct = after;

    EngineRig a;
    a.prepare (rate, 256);
    a.process (waiting, 0, 9600);
    a->parameterChanged (QVT::Parameters::damper, 9.0f);
    a.process (waiting, 9600, 4800);
    a.prepare (rate, 512);
    a.process (after);

    EngineRig b;
    b.prepare (rate, 256);
    b->parameterChanged (QVT::Parameters::damper, 9.0f); // before any block: loaded at once, nothing waits
    b.prepare (rate, 512);
    b.process (direct);

    EXPECT_EQ (firstMismatch (after[0], direct[0]), none);
    EXPECT_EQ (firstMismatch (after[1], direct[1]), none);
}

TEST (DamperSwitch, emptyBlocksDoNotCountAsTime)
{
    const size_t length = 10 * 512 + 49152 + 4800 + 2400;
    const Changes change{{10, 9.0f}};
    const auto plain = render (48000.0, 512, length, change);
    const auto withEmptyBlocks = render (48000.0, 512, length, change, -1.0f, true);
    EXPECT_EQ (firstMismatch (withEmptyBlocks[0], plain[0]), none);
    EXPECT_EQ (firstMismatch (withEmptyBlocks[1], plain[1]), none);
}

} // namespace
