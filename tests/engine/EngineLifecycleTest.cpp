// Preparation and what a host may do around it: prepare again, send longer blocks than it
// announced, process before preparing, announce an unusable rate, ask for the tail length. A
// preparation never changes the sound: the first block after it sounds as any later one.

#include "EngineRig.h"
#include "ScopedFlushDenormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
using namespace nimbrel::test;

double rms (const std::vector<double>& x, size_t from, size_t to)
{
    double sum = 0;
    for (size_t n = from; n < to; ++n)
        sum += x[n] * x[n];
    return std::sqrt (sum / (double)(to - from));
}

TEST (EngineLifecycle, preparingAgainKeepsTheReverberationUnlessTheConfigurationChanged)
{
    // One second of noise, then silence; the second preparation comes half a second into the
    // silence, when only the convolvers still hold anything of the input.
    const size_t sound = 48000, played = 72000, after = 24000;
    auto makeInput = [&]
    {
        Channels<double> audio{noise<double> (played + after, 6, 0.5), noise<double> (played + after, 7, 0.5)};
        for (auto& ch : audio)
            std::fill (ch.begin() + (long)sound, ch.end(), 0.0);
        return audio;
    };

    auto run = [&] (int secondBlockSize)
    {
        EngineRig engine;
        engine.prepare (48000.0, 512);
        auto audio = makeInput();
        engine.process (audio, 0, played);
        if (secondBlockSize > 0)
            engine.prepare (48000.0, secondBlockSize);
        engine.process (audio, played, after, 256);
        return audio;
    };

    const auto uninterrupted = run (0);
    const auto sameArguments = run (512);
    const auto otherBlockSize = run (256);

    // The ringing tail continues as it was (the equaliser and delay restart, which fades out fast).
    const double level = rms (uninterrupted[0], played + 4800, played + after);
    ASSERT_GT (level, 1e-3);
    double worst = 0;
    for (size_t n = played + 4800; n < played + after; ++n)
        worst = std::max (worst, std::abs (sameArguments[0][n] - uninterrupted[0][n]));
    EXPECT_LT (worst, 1e-6 * level);

    // A new block size rebuilds the convolvers: nothing of the earlier input is left.
    EXPECT_EQ (rms (otherBlockSize[0], played, played + after), 0.0);
}

using Settings = std::vector<std::pair<int, float>>; // (parameter index, value)

void send (EngineRig& engine, const Settings& settings)
{
    for (const auto& [index, value] : settings)
        engine->parameterChanged (index, value);
}

/** A short stereo burst at the start, then silence. */
Channels<double> burst (size_t length)
{
    Channels<double> audio{noise<double> (length, 12, 0.5), noise<double> (length, 13, 0.5)};
    for (auto& ch : audio)
        std::fill (ch.begin() + 2400, ch.end(), 0.0);
    return audio;
}

/** The largest difference between a and b relative to b's peak, over every channel. */
double relativeDifference (const Channels<double>& a, const Channels<double>& b)
{
    double peak = 0, worst = 0;
    for (size_t ch = 0; ch < b.size(); ++ch)
        for (size_t n = 0; n < b[ch].size(); ++n)
        {
            peak = std::max (peak, std::abs (b[ch][n]));
            worst = std::max (worst, std::abs (a[ch][n] - b[ch][n]));
        }
    return worst / peak;
}

TEST (EngineLifecycle, firstBlockAfterPreparationSoundsLikeAnEngineThatHasRunForSeconds)
{
    // Settings arrive with the first block, as from a host. The long-running engine processed
    // 2.5 s of silence first, so that anything settling after a preparation has settled there.
    struct Case
    {
        const char* name;
        double rate;
        int block;
        Settings settings;
    };
    const Case cases[] = {
        {"defaults", 48000.0, 512, {}},
        {"full mix, longest tail, pre-delay", 44100.0, 256, {{2, 9.0f}, {4, 1.0f}, {3, 0.6f}}},
        {"shortest tail, bass cut, large blocks", 96000.0, 4096, {{2, 0.0f}, {1, 0.7f}, {4, 0.5f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Long enough for a damper change waiting on the first block to have been switched to.
        const auto length = (size_t)(1.5 * c.rate);
        const auto silence = (size_t)((int)(2.5 * c.rate) / c.block * c.block);

        EngineRig fresh;
        fresh.prepare (c.rate, c.block);
        send (fresh, c.settings);
        auto first = burst (length);
        fresh.process (first);

        EngineRig running;
        running.prepare (c.rate, c.block);
        send (running, c.settings);
        auto later = burst (length);
        for (auto& ch : later)
            ch.insert (ch.begin(), silence, 0.0);
        running.process (later);
        for (auto& ch : later)
            ch.erase (ch.begin(), ch.begin() + (long)silence);

        EXPECT_LT (relativeDifference (first, later), 1e-6);
    }
}

TEST (EngineLifecycle, changedBlockSizeSoundsLikeAFreshEngine)
{
    // A host that changes its block size (or bounces with large blocks) prepares again and then
    // resends every setting with the first block.
    const Settings settings{{0, 1.0f}, {1, 0.1f}, {2, 4.0f}, {3, 0.0f}, {4, 1.0f}};
    const size_t length = 144000;

    EngineRig resized;
    resized.prepare (48000.0, 1024);
    send (resized, {{4, 1.0f}});
    Channels<double> music{noise<double> (96000, 14, 0.5), noise<double> (96000, 15, 0.5)};
    resized.process (music);
    resized.prepare (48000.0, 8192);
    send (resized, settings);
    auto afterResize = burst (length);
    resized.process (afterResize);

    EngineRig fresh;
    fresh.prepare (48000.0, 8192);
    send (fresh, {{4, 1.0f}});
    auto expected = burst (length);
    fresh.process (expected);

    EXPECT_LT (relativeDifference (afterResize, expected), 1e-6);
}

TEST (EngineLifecycle, settingsWithTheFirstBlockHoldFromItsFirstSample)
{
    // Noise from the first sample. Full mix with the longest pre-delay (500 ms) leaves nothing of
    // the input for 24000 samples; power off leaves the input exactly as it was.
    struct Case
    {
        const char* name;
        Settings settings;
        size_t checked;
        bool silent; // otherwise untouched
    };
    const Case cases[] = {{"full mix, longest pre-delay", {{3, 1.0f}, {4, 1.0f}}, 24000, true},
                          {"power off", {{0, 0.0f}}, 48000, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig engine;
        engine.prepare (48000.0, 512);
        send (engine, c.settings);
        Channels<double> audio{noise<double> (c.checked, 16, 0.5), noise<double> (c.checked, 17, 0.5)};
        const auto input = audio;
        engine.process (audio);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t n = 0; n < c.checked; ++n)
                ASSERT_EQ (audio[ch][n], c.silent ? 0.0 : input[ch][n]) << "channel " << ch << " sample " << n;
    }
}

TEST (EngineLifecycle, blocksLongerThanPreparedAreProcessedInPreparedPieces)
{
    // 1000-sample blocks on a 256-sample preparation must equal the 256, 256, 256, 232 pieces.
    const size_t length = 60 * 1000;
    auto run = [&] (bool pieces)
    {
        EngineRig engine;
        engine.prepare (48000.0, 256);
        Channels<double> audio{noise<double> (length, 8, 0.5), noise<double> (length, 9, 0.5)};
        for (size_t start = 0; start < length; start += 1000)
        {
            if (start == 10000)
                engine->parameterChanged (QVT::Parameters::damper, 9.0f); // the switch wait counts pieces alike
            if (pieces)
                for (size_t p = 0; p < 1000; p += 256)
                    engine.process (audio, start + p, std::min<size_t> (256, 1000 - p));
            else
                engine.process (audio, start, 1000, 1000);
        }
        return audio;
    };

    const auto whole = run (false);
    const auto pieces = run (true);
    EXPECT_EQ (firstMismatch (whole[0], pieces[0]), none);
    EXPECT_EQ (firstMismatch (whole[1], pieces[1]), none);
}

TEST (EngineLifecycle, withoutAUsableRateAudioPassesUntouched)
{
    for (double rate : {-1.0, 0.0, 0.5, std::nan ("")})
    {
        SCOPED_TRACE (rate);
        EngineRig engine;
        auto audio = Channels<double>{noise<double> (4096, 1, 0.5), noise<double> (4096, 2, 0.5)};
        const auto before = audio;
        engine.process (audio); // before any preparation
        engine.prepare (rate, 512);
        engine.process (audio);
        EXPECT_EQ (firstMismatch (audio[0], before[0]), none);
        EXPECT_EQ (firstMismatch (audio[1], before[1]), none);
        EXPECT_EQ (engine->getMeterValue (0), 0.0);
    }
}

TEST (EngineLifecycle, tailLengthCoversTheLongestResponseAtThePreparedRate)
{
    // Longest tail plus 0.1 s of early reflections plus 0.5 s of pre-delay.
    EngineRig engine;
    EXPECT_DOUBLE_EQ (engine->getTailLengthSeconds(), 480033.0 / 48000.0 + 0.6);

    struct Case
    {
        double rate;
        double longestTail;
    };
    for (const auto& c : {Case{44100.0, 396854.0}, Case{48000.0, 480033.0}, Case{96000.0, 960066.0}})
    {
        SCOPED_TRACE (c.rate);
        engine.prepare (c.rate, 512);
        EXPECT_DOUBLE_EQ (engine->getTailLengthSeconds(), c.longestTail / c.rate + 0.6);
    }
}

TEST (ScopedFlushDenormals, flushesSubnormalResultsOnlyWhileItLives)
{
    volatile float tiny = 1e-38f;
    volatile float half = 0.5f;
    EXPECT_NE (tiny * half, 0.0f);
    {
        QVT::ScopedFlushDenormals scope;
        EXPECT_EQ (tiny * half, 0.0f);
    }
    EXPECT_NE (tiny * half, 0.0f);
}

} // namespace
