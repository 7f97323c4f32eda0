#include "AllocationCounter.h"
#include "MultiStageConvolver.h"
#include "SignalAssertions.h"

#include <gtest/gtest.h>

using fftconvolver::MultiStageConvolver;
using Schedule = fftconvolver::MultiStageConvolver::Schedule;
using namespace nimbrel::test;

namespace
{
// Float convolution against the double-precision oracle, relative to 1 + |expected|.
constexpr double tolerance = 5e-5;

std::vector<float> impulseAt (size_t position)
{
    std::vector<float> ir (position + 1, 0.0f);
    ir[position] = 1.0f;
    return ir;
}

struct TwoStageCase
{
    const char* name;
    std::vector<float> ir; // empty: noise of irLen samples
    size_t irLen;
    size_t head, tail;
    std::vector<size_t> calls;
    size_t front = 0; // front blocks, one bit each
};

// Each case runs under both late-stage schedules: both must equal the direct convolution, and
// each other to the last bit. The input falls silent for longer than the response in between,
// so the convolvers also skip silent work and must pick up again where the input resumes.
class TwoStageMatchesDirect : public ::testing::TestWithParam<TwoStageCase>
{
};

constexpr size_t H = 16, T = 128; // small sizes keep the direct oracle fast
} // namespace

TEST_P (TwoStageMatchesDirect, equalsTimeDomainConvolutionUnderBothSchedules)
{
    const auto& c = GetParam();
    const auto ir = c.ir.empty() ? noise (c.irLen, 61) : c.ir;
    const size_t sounding = std::max<size_t> (3000, 3 * ir.size());
    auto x = noise (sounding + ir.size() + 3 * T, 62);
    std::fill (x.begin() + (long)(sounding / 3), x.begin() + (long)(sounding / 3 + ir.size() + 3 * T), 0.0f);

    std::vector<float> outputs[2];
    for (auto schedule : {Schedule::whole, Schedule::spread})
    {
        MultiStageConvolver conv;
        conv.setSchedule (schedule);
        ASSERT_TRUE (conv.init (c.head, c.tail, ir.data(), ir.size(), c.front));
        outputs[schedule == Schedule::spread] = runInCalls (conv, x, c.calls);
    }
    expectMatches (outputs[0], directConvolution (x, ir), tolerance);
    EXPECT_EQ (outputs[0], outputs[1]);
}

INSTANTIATE_TEST_SUITE_P (
    Responses, TwoStageMatchesDirect,
    ::testing::Values (TwoStageCase{"headOnly", {}, T, H, T, {1, 7, H + 3}},
                       TwoStageCase{"secondHeadBlockOfOneSample", {}, T + 1, H, T, {H, 1, 2 * T + 5}},
                       TwoStageCase{"lateWithOneSample", {}, 2 * T + 1, H, T, {7, H + 3, T}},
                       TwoStageCase{
                           "impulseInsideLateStage", impulseAt (2 * T + 5), 0, H, T, {1, 7, H, H + 3, T, 3 * T + 5}},
                       TwoStageCase{"lateEndsMidPartition", {}, 3 * T + 17, H, T, {1, H, H + 3, T, 3 * T + 5}},
                       TwoStageCase{"sizesGivenTheWrongWayRound", {}, 3 * T + 17, T, H, {H + 3}},
                       TwoStageCase{"sizesRoundedUp", {}, 5 * T, 12, 100, {100, 3}},
                       TwoStageCase{"tailOnlyTwiceHead", {}, 700, 64, 128, {1, 63, 300}},
                       TwoStageCase{"headEqualsTail", {}, 700, 64, 64, {5, 64, 129}},
                       TwoStageCase{"frontOfFourStages", {}, 6 * T + 17, H, T, {1, 7, H + 3, T}, 4 * H},
                       TwoStageCase{"twoFrontsOfFiveStages", {}, 5 * T + 9, 8, T, {1, 5, 8, 11, T + 2}, 16 | 64},
                       TwoStageCase{"frontCoveringTheResponse", {}, T + 3, H, T, {3, H, 2 * H + 1}, 2 * H},
                       TwoStageCase{"frontBlocksOutsideTheLayoutIgnored", {}, 3 * T, H, T, {H}, H | T | 2 * T}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (MultiStageConvolver, refusesZeroBlockSizes)
{
    const auto ir = noise (100, 1);
    MultiStageConvolver conv;
    EXPECT_FALSE (conv.init (0, 8192, ir.data(), ir.size()));
    EXPECT_FALSE (conv.init (64, 0, ir.data(), ir.size()));
    EXPECT_TRUE (conv.init (64, 8192, ir.data(), 0));
}

// Damper switches: updates at ragged moments (mid-window, at a window boundary, with late work
// half done) with longer, shorter and silenced tails, some in quick succession. Both schedules,
// with immediate and with deferred updates and with shared spectra pointed at, must stay
// bit-identical, including host blocks longer than a whole window.
TEST (MultiStageConvolver, schedulesAgreeSampleBySampleAcrossUpdates)
{
    const auto longest = noise (9 * T + 3, 71);
    const auto shorter = noise (4 * T + 50, 72);
    const auto headOnly = noise (T - 20, 73);
    const std::vector<float> silence (longest.size(), 0.0f);
    const auto x = noise (60 * T, 74);
    const std::vector<size_t> calls{3, H, 200, 1, T, 5 * T + 7, 33, 2 * H, 17};

    fftconvolver::MultiStageSpectra spectra[3];
    const std::vector<float>* responses[3] = {&shorter, &headOnly, &longest};
    for (size_t r = 0; r < 3; ++r)
        ASSERT_TRUE (spectra[r].build (H, T, responses[r]->data(), responses[r]->size()));

    enum class Load
    {
        update,
        deferUpdate,
        useResponse
    };
    struct Variant
    {
        Schedule schedule;
        Load load;
    };
    const Variant variants[] = {{Schedule::whole, Load::update},       {Schedule::spread, Load::update},
                                {Schedule::spread, Load::deferUpdate}, {Schedule::whole, Load::deferUpdate},
                                {Schedule::spread, Load::useResponse}, {Schedule::whole, Load::useResponse}};
    std::vector<std::vector<float>> outputs;
    for (const auto& variant : variants)
    {
        MultiStageConvolver conv;
        conv.setSchedule (variant.schedule);
        if (variant.load == Load::useResponse)
        {
            ASSERT_TRUE (conv.initHistory (H, T, longest.size()));
            ASSERT_TRUE (conv.useResponse (spectra[2]));
        }
        else
        {
            conv.init (H, T, longest.data(), longest.size());
        }
        auto& y = outputs.emplace_back (x.size(), 0.0f);
        size_t pos = 0;
        for (size_t call = 0; pos < x.size(); ++call)
        {
            if (call % 9 == 4 || call % 27 == 5)
            {
                const size_t r = (call / 9) % 3;
                const auto& ir = *responses[r];
                if (variant.load == Load::useResponse)
                    ASSERT_TRUE (conv.useResponse (spectra[r]));
                else if (variant.load == Load::deferUpdate)
                    ASSERT_TRUE (conv.deferUpdate (ir.data(), silence.data(), ir.size()));
                else
                    ASSERT_TRUE (conv.update (ir.data(), silence.data(), ir.size()));
            }
            const size_t n = std::min (calls[call % calls.size()], x.size() - pos);
            conv.process (x.data() + pos, y.data() + pos, n);
            pos += n;
        }
    }
    for (size_t v = 1; v < outputs.size(); ++v)
        EXPECT_EQ (outputs[0], outputs[v]) << "variant " << v;
}

// Two responses of one input (the channels of a stereo response) with one input history, and a
// third convolver with another input run between them, all three sharing their working memory:
// each output must equal, to the bit, a convolver of its own, across ragged calls (that cross
// head blocks) and switches to other responses, under both schedules (the spread one leaves
// transforms half done between calls). Building against an owner of another layout is refused.
TEST (MultiStageConvolver, convolverReadingAnothersInputHistoryMatchesOneOfItsOwn)
{
    const auto x = noise (40 * T, 77);
    const auto otherInput = noise (40 * T, 88);
    const std::vector<size_t> calls{3, H, 1, H - 1, 7, 2, H, 13};
    // The channels' responses differ in length, in every stage, either way round.
    std::vector<float> responses[2][2] = {{noise (5 * T + 9, 78), noise (7 * T + 9, 79)},
                                          {noise (3 * T + 1, 80), noise (T + H + 3, 87)}};
    fftconvolver::MultiStageSpectra spectra[2][2];
    for (size_t r = 0; r < 2; ++r)
        for (size_t ch = 0; ch < 2; ++ch)
            spectra[r][ch].build (H, T, responses[r][ch].data(), responses[r][ch].size());
    const size_t longest = responses[0][1].size();
    const std::vector<float> silence (longest, 0.0f);

    for (auto schedule : {Schedule::whole, Schedule::spread})
    {
        fftconvolver::ConvolverScratch scratch;
        MultiStageConvolver owner, reader, other, alone[2], otherAlone;
        ASSERT_TRUE (owner.initHistory (H, T, longest, nullptr, &scratch));
        ASSERT_FALSE (reader.initHistory (H, T, longest + T, &owner, &scratch));
        ASSERT_FALSE (reader.initHistory (2 * H, T, longest, &owner, &scratch));
        ASSERT_TRUE (reader.initHistory (H, T, longest, &owner, &scratch));
        ASSERT_TRUE (other.initHistory (H, T, longest, nullptr, &scratch));
        other.useResponse (spectra[0][0]);
        other.setSchedule (schedule);
        otherAlone.init (H, T, responses[0][1].data(), longest);
        otherAlone.update (responses[0][0].data(), silence.data(), responses[0][0].size());
        otherAlone.setSchedule (schedule);
        MultiStageConvolver* shared[2] = {&owner, &reader};
        for (size_t ch = 0; ch < 2; ++ch)
        {
            alone[ch].init (H, T, responses[0][1].data(), longest);
            alone[ch].update (responses[0][ch].data(), silence.data(), responses[0][ch].size());
            shared[ch]->useResponse (spectra[0][ch]);
            alone[ch].setSchedule (schedule);
            shared[ch]->setSchedule (schedule);
        }

        std::vector<float> expected[3], actual[3];
        for (size_t ch = 0; ch < 3; ++ch)
            expected[ch].assign (x.size(), 0.0f), actual[ch].assign (x.size(), 0.0f);
        size_t pos = 0;
        for (size_t call = 0; pos < x.size(); ++call)
        {
            const size_t n = std::min (calls[call % calls.size()], x.size() - pos);
            for (size_t ch = 0; ch < 2; ++ch)
            {
                // Each channel switches just before its own call: the reader's response changes
                // after the owner has run this block.
                if (call % 11 == 6)
                {
                    const size_t r = (call / 11) % 2 == 0 ? 1 : 0;
                    alone[ch].update (responses[r][ch].data(), silence.data(), responses[r][ch].size());
                    shared[ch]->useResponse (spectra[r][ch]);
                }
                alone[ch].process (x.data() + pos, expected[ch].data() + pos, n);
                shared[ch]->process (x.data() + pos, actual[ch].data() + pos, n);
                if (ch == 0)
                    other.process (otherInput.data() + pos, actual[2].data() + pos, n);
            }
            otherAlone.process (otherInput.data() + pos, expected[2].data() + pos, n);
            pos += n;
        }
        EXPECT_EQ (actual[0], expected[0]);
        EXPECT_EQ (actual[1], expected[1]);
        EXPECT_EQ (actual[2], expected[2]);
    }
}

// A response shorter than a head block (a stereo response's short part, both channels read one
// input history): the owner's history holds one block's spectrum, and within one call the owner
// starts the next block before the reader has finished the last. The reader must still match a
// convolver of its own, to the bit.
TEST (MultiStageConvolver, readerOfAHistoryShorterThanTwoBlocksMatchesOneOfItsOwn)
{
    const auto x = noise (12 * H, 91);
    const std::vector<float> responses[2] = {noise (H / 2 + 3, 92), noise (H - 1, 93)};
    const std::vector<size_t> calls{H - 5, 7, H, 3};
    fftconvolver::ConvolverScratch scratch;
    MultiStageConvolver owner, reader, alone[2];
    ASSERT_TRUE (owner.initHistory (H, T, H, nullptr, &scratch));
    ASSERT_TRUE (reader.initHistory (H, T, H, &owner, &scratch));
    MultiStageConvolver* shared[2] = {&owner, &reader};
    fftconvolver::MultiStageSpectra spectra[2];
    std::vector<float> expected[2], actual[2];
    for (size_t ch = 0; ch < 2; ++ch)
    {
        ASSERT_TRUE (spectra[ch].build (H, T, responses[ch].data(), responses[ch].size()));
        ASSERT_TRUE (shared[ch]->useResponse (spectra[ch]));
        ASSERT_TRUE (alone[ch].init (H, T, responses[ch].data(), responses[ch].size()));
        expected[ch].assign (x.size(), 0.0f), actual[ch].assign (x.size(), 0.0f);
    }
    for (size_t call = 0, pos = 0; pos < x.size(); ++call)
    {
        const size_t n = std::min (calls[call % calls.size()], x.size() - pos);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            alone[ch].process (x.data() + pos, expected[ch].data() + pos, n);
            shared[ch]->process (x.data() + pos, actual[ch].data() + pos, n);
        }
        pos += n;
    }
    EXPECT_EQ (actual[0], expected[0]);
    EXPECT_EQ (actual[1], expected[1]);
}

TEST (MultiStageConvolver, switchingScheduleMidStreamKeepsTheOutput)
{
    const auto ir = noise (6 * T, 75);
    const auto x = noise (30 * T, 76);
    MultiStageConvolver reference, switching;
    reference.init (H, T, ir.data(), ir.size());
    switching.init (H, T, ir.data(), ir.size());

    std::vector<float> a (x.size()), b (x.size());
    for (size_t pos = 0, call = 0; pos < x.size(); pos += 100, ++call)
    {
        const size_t n = std::min<size_t> (100, x.size() - pos);
        switching.setSchedule (call % 2 == 0 ? Schedule::whole : Schedule::spread);
        reference.process (x.data() + pos, a.data() + pos, n);
        switching.process (x.data() + pos, b.data() + pos, n);
    }
    EXPECT_EQ (a, b);
}

// With a silent fallback, a response shorter than T leaves only the head stage: once the results
// precalculated with the old response have been added, the output is the new response's
// convolution.
TEST (MultiStageConvolver, shortUpdateSilencesLaterStagesThroughFallback)
{
    const auto oldIr = noise (5 * T, 81);
    const auto newIr = noise (T / 2, 82);
    const std::vector<float> silence (oldIr.size(), 0.0f);
    const auto x = noise (20 * T, 83);
    const size_t switchAt = 3 * T + 40;

    MultiStageConvolver conv;
    conv.init (H, T, oldIr.data(), oldIr.size());
    std::vector<float> y (x.size());
    conv.process (x.data(), y.data(), switchAt);
    ASSERT_TRUE (conv.update (newIr.data(), silence.data(), newIr.size()));
    conv.process (x.data() + switchAt, y.data() + switchAt, x.size() - switchAt);

    expectMatches (y, directConvolution (x, newIr), tolerance, switchAt + 3 * T);
}

TEST (MultiStageConvolver, updateWithSameLengthMatchesNewResponse)
{
    const auto oldIr = noise (5 * T, 84);
    const auto newIr = noise (5 * T, 85);
    const auto x = noise (20 * T, 86);
    const size_t switchAt = 2 * T + 5;

    MultiStageConvolver conv;
    conv.init (H, T, oldIr.data(), oldIr.size());
    std::vector<float> y (x.size());
    conv.process (x.data(), y.data(), switchAt);
    conv.update (newIr.data(), newIr.data(), newIr.size());
    conv.process (x.data() + switchAt, y.data() + switchAt, x.size() - switchAt);

    expectMatches (y, directConvolution (x, newIr), tolerance, switchAt + 3 * T);
}

TEST (MultiStageConvolver, emptyTooLongOrMismatchedUpdateChangesNothing)
{
    const auto ir = noise (3 * T, 91);
    const auto other = noise (3 * T + 1, 92);
    const auto x = noise (10 * T, 93);

    MultiStageConvolver conv;
    conv.init (H, T, ir.data(), ir.size());
    std::vector<float> y (x.size());
    conv.process (x.data(), y.data(), 2 * T + 3);
    EXPECT_TRUE (conv.update (other.data(), other.data(), 0));
    EXPECT_FALSE (conv.update (other.data(), other.data(), other.size()));
    EXPECT_TRUE (conv.deferUpdate (other.data(), other.data(), 0));
    EXPECT_FALSE (conv.deferUpdate (other.data(), other.data(), other.size()));
    fftconvolver::MultiStageSpectra tooLong, otherLayout;
    tooLong.build (H, T, other.data(), other.size());
    otherLayout.build (2 * H, T, ir.data(), ir.size());
    EXPECT_FALSE (conv.useResponse (tooLong));
    EXPECT_FALSE (conv.useResponse (otherLayout));
    conv.process (x.data() + 2 * T + 3, y.data() + 2 * T + 3, x.size() - 2 * T - 3);

    expectMatches (y, directConvolution (x, ir), tolerance);
}

TEST (MultiStageConvolver, resetEmptiesAndAllowsReinit)
{
    const auto ir = noise (4 * T, 94);
    const auto x = noise (6 * T, 95);
    MultiStageConvolver conv;
    conv.init (H, T, ir.data(), ir.size());
    std::vector<float> y (x.size());
    conv.process (x.data(), y.data(), 2 * T + 9); // leaves late work pending
    conv.reset();

    conv.process (x.data(), y.data(), 100);
    EXPECT_EQ (std::vector<float> (y.begin(), y.begin() + 100), std::vector<float> (100, 0.0f));

    ASSERT_TRUE (conv.init (H, T, ir.data(), ir.size()));
    expectMatches (runInCalls (conv, x, {37}), directConvolution (x, ir), tolerance);
}

TEST (MultiStageConvolver, processAndUpdateAllocateNothing)
{
    const auto ir = noise (6 * T + 5, 96);
    const auto shorter = noise (T + 3, 97);
    const std::vector<float> silence (ir.size(), 0.0f);
    const auto x = noise (12 * T, 98);

    for (auto schedule : {Schedule::whole, Schedule::spread})
    {
        MultiStageConvolver conv;
        conv.setSchedule (schedule);
        conv.init (H, T, ir.data(), ir.size());
        std::vector<float> y (x.size());

        nimbrel::test::AllocationCounter allocations;
        conv.process (x.data(), y.data(), 5 * T + 3);
        conv.update (shorter.data(), silence.data(), shorter.size());
        conv.process (x.data() + 5 * T + 3, y.data() + 5 * T + 3, 3 * T);
        conv.deferUpdate (ir.data(), silence.data(), ir.size());
        for (size_t pos = 8 * T + 3, n = 1; pos < x.size(); pos += n, n = 3 * n + 1)
        {
            n = std::min (n, x.size() - pos);
            conv.process (x.data() + pos, y.data() + pos, n);
        }
        EXPECT_EQ (allocations.count(), 0u);
    }
}

// The test's fade as an InputGain: the gains of samples that end `after` samples before callEnd.
struct TestFade final : fftconvolver::InputGain
{
    const size_t* callEnd = nullptr;
    size_t fadeStart = 0, fadeLength = 1;
    static double gain (size_t n, size_t start, size_t length)
    {
        return n < start ? 1.0 : std::max (0.0, 1.0 - (double)(n - start) / (double)length);
    }
    void apply (float* samples, size_t count, size_t after) const noexcept override
    {
        const size_t first = *callEnd - after - count;
        for (size_t j = 0; j < count; ++j)
            samples[j] = (float)(gain (first + j, fadeStart, fadeLength) * (double)samples[j]);
    }
};

// Convolvers reading one shared late-stage history keep spectra of their own only where their
// input differs from it: one is given a faded input, one is restarted between calls in the middle
// of a window (its input before then counts as silence), the second time early in a window, while
// its late work is under way at the head of the queue the two share. Each must equal, to the bit, a convolver
// of its own history fed the same input, under both schedules, whether it keeps its window's
// input or makes it from the history's (shapeInputFrom).
TEST (MultiStageConvolver, sharedLateHistoryWithOwnDifferingWindowsMatchesOwnHistories)
{
    const auto x = noise (30 * T, 91);
    const auto response = noise (6 * T + 5, 92);
    for (size_t front : {size_t (0), 4 * H})
    {
        SCOPED_TRACE (front == 0 ? "two stages" : "with a front");
        fftconvolver::MultiStageSpectra spectra;
        spectra.build (H, T, response.data(), response.size(), front);
        const std::vector<size_t> calls{3, H, 1, H - 1, 7, 2, H, 13};

        // The faded input: whole until fadeStart, then down to silence over three windows.
        const size_t fadeStart = 5 * T + 7, fadeLength = 3 * T, restartFrom = 11 * T + 3 * H + 5;
        const size_t restartAgainFrom = 20 * T + 2 * H + 3;
        std::vector<float> faded (x.size());
        for (size_t n = 0; n < x.size(); ++n)
            faded[n] = (float)(TestFade::gain (n, fadeStart, fadeLength) * x[n]);
        size_t callEnd = 0;
        TestFade fade, whole;
        fade.callEnd = whole.callEnd = &callEnd;
        fade.fadeStart = fadeStart;
        fade.fadeLength = fadeLength;
        whole.fadeStart = x.size();

        for (auto [schedule, shaping] : {std::pair{Schedule::whole, false},
                                         {Schedule::spread, false},
                                         {Schedule::whole, true},
                                         {Schedule::spread, true}})
        {
            SCOPED_TRACE (schedule == Schedule::whole ? "whole" : "spread");
            SCOPED_TRACE (shaping ? "input made from the history's" : "input kept");
            fftconvolver::ConvolverScratch scratch;
            MultiStageConvolver history, fading, restarted, fadingAlone, restartedAlone;
            ASSERT_TRUE (history.initLateHistory (H, T, response.size(), &scratch));
            ASSERT_FALSE (fading.initSharedLate (H, T, response.size() + T, history, fadeLength, &scratch));
            ASSERT_TRUE (fading.initSharedLate (H, T, response.size(), history, fadeLength, &scratch, nullptr, front));
            ASSERT_TRUE (
                restarted.initSharedLate (H, T, response.size(), history, fadeLength, &scratch, nullptr, front));
            ASSERT_TRUE (fadingAlone.initHistory (H, T, response.size(), nullptr, nullptr, nullptr, front));
            ASSERT_TRUE (restartedAlone.initHistory (H, T, response.size(), nullptr, nullptr, nullptr, front));
            if (shaping)
            {
                ASSERT_FALSE (history.shapeInputFrom (fade));
                ASSERT_TRUE (fading.shapeInputFrom (fade));
                ASSERT_TRUE (restarted.shapeInputFrom (whole));
            }
            for (auto* c : {&history, &fading, &restarted, &fadingAlone, &restartedAlone})
                c->setSchedule (schedule);
            for (auto* c : {&fading, &restarted, &fadingAlone, &restartedAlone})
                c->useResponse (spectra);

            std::vector<float> out[4], ignored (H), silence (H, 0.0f);
            for (auto& o : out)
                o.assign (x.size(), 0.0f);
            size_t restartAt = 0;
            for (size_t pos = 0, call = 0; pos < x.size(); ++call)
            {
                const size_t n = std::min (calls[call % calls.size()], x.size() - pos);
                if (restartAt == 0 && pos >= restartFrom)
                {
                    restarted.restartInput();
                    restartAt = pos;
                }
                if (restartAt < restartAgainFrom && pos >= restartAgainFrom)
                {
                    restarted.restartInput();
                    restartedAlone.restartInput();
                    restartAt = pos;
                }
                callEnd = pos + n;
                history.process (x.data() + pos, nullptr, n);
                restarted.process (x.data() + pos, out[1].data() + pos, n);
                fading.process (faded.data() + pos, out[0].data() + pos, n, pos + n > fadeStart);
                fadingAlone.process (faded.data() + pos, out[2].data() + pos, n);
                restartedAlone.process (restartAt == 0 ? silence.data() : x.data() + pos, out[3].data() + pos, n);
                pos += n;
            }
            EXPECT_EQ (out[0], out[2]);
            EXPECT_TRUE (std::equal (out[1].begin() + (long)restartAt, out[1].end(), out[3].begin() + (long)restartAt))
                << "after the restart at " << restartAt;
            EXPECT_NE (out[0][fadeStart + 4 * T], 0.0f) << "the fade is heard";
        }
    }
}
