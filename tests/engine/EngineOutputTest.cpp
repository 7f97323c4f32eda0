// What the engine does with every block: mix law, power crossfade, meter, pre-delay, channel
// layouts and samples that are not numbers. Each test compares engines that differ in one respect.

#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace nimbrel::test;

constexpr double rate = 48000.0;
constexpr double trim = 1.024911;
constexpr size_t twoSeconds = 96000; // the 50 ms smoothing has settled to 1e-17

Channels<double> stereoNoise (size_t length, double amplitude = 0.5)
{
    return {noise<double> (length, 1, amplitude), noise<double> (length, 2, amplitude)};
}

/** Runs `audio` through a fresh stereo engine, after `setUp` on the first block. */
template <typename SetUp>
Channels<double> render (Channels<double> audio, SetUp setUp, double sampleRate = rate)
{
    EngineRig engine;
    engine.prepare (sampleRate, 512);
    setUp (*engine);
    engine.process (audio);
    return audio;
}

TEST (EngineOutput, mixBlendsTrimmedDryWithTrimmedWet)
{
    // Full wet from an engine at mix 1, then every mix must be K^2 (1 - m) dry + m (that output).
    const size_t length = twoSeconds + 4800;
    const auto input = stereoNoise (length);
    const auto full = render (input, [] (auto& e) { e.parameterChanged (QVT::Parameters::mix, 1.0f); });

    for (float mix : {0.0f, 0.5f})
    {
        SCOPED_TRACE ("mix " + std::to_string (mix));
        const auto out = render (input, [mix] (auto& e) { e.parameterChanged (QVT::Parameters::mix, mix); });
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t n = twoSeconds; n < length; ++n)
            {
                const double expected = trim * trim * (1 - mix) * input[ch][n] + mix * full[ch][n];
                ASSERT_NEAR (out[ch][n], expected, 1e-12) << "channel " << ch << " sample " << n;
            }
    }

    // Mix 0 is the dry signal with a fixed +0.43 dB, and nothing else.
    const auto dry = render (input, [] (auto& e) { e.parameterChanged (QVT::Parameters::mix, 0.0f); });
    for (size_t n = twoSeconds; n < length; ++n)
        ASSERT_NEAR (dry[0][n], 1.0504425579209997 * input[0][n], 1e-15);
}

TEST (EngineOutput, powerFadesToDryAndResumesTheRunningReverberation)
{
    // Switch points on block boundaries, so both engines split the audio alike.
    const size_t on = 24064, off = on + twoSeconds + 256, length = off + twoSeconds + 256;
    const auto input = stereoNoise (length);
    const auto alwaysOn = render (input, [] (auto&) {});

    EngineRig engine;
    engine.prepare (rate, 512);
    auto audio = input;
    engine.process (audio, 0, on); // reverberation running

    engine->parameterChanged (QVT::Parameters::power, 0.0f);
    EXPECT_EQ (engine->getMeterValue (0), 0.0);
    engine.process (audio, on, off - on);
    EXPECT_EQ (engine->getMeterValue (0), 0.0);
    for (size_t n = off - 4800; n < off; ++n)
        ASSERT_NEAR (audio[1][n], input[1][n], 1e-12) << "sample " << n;

    // Switched back on, the reverberation is the one that kept running meanwhile.
    engine->parameterChanged (QVT::Parameters::power, 1.0f);
    engine.process (audio, off, length - off);
    EXPECT_GT (engine->getMeterValue (0), 0.0);
    for (size_t n = length - 4800; n < length; ++n)
        ASSERT_NEAR (audio[1][n], alwaysOn[1][n], 1e-12) << "sample " << n;
}

TEST (EngineOutput, meterPublishesTheSmoothedLevelUnlimited)
{
    EngineRig engine;
    engine.prepare (rate, 512);
    auto quiet = stereoNoise (24000, 0.01);
    engine.process (quiet);
    const double quietLevel = engine->getMeterValue (0);
    EXPECT_GT (quietLevel, 0.0);
    EXPECT_LT (quietLevel, 1.0);

    auto loud = stereoNoise (24000, 1.0);
    engine.process (loud);
    EXPECT_GT (engine->getMeterValue (0), 1.0);
    EXPECT_EQ (engine->getMeterValue (1), 0.0);
}

TEST (EngineOutput, preDelayGlidesWithFiftyMillisecondSmoothing)
{
    // Engine B gets a delay at sample t0; its wet signal must then be engine A's wet signal read
    // back through an exponential glide (time constant 50 ms) with linear interpolation.
    struct Case
    {
        float value;
        double targetSamples;
    };
    const Case cases[] = {{1.0f, 24000.0}, {0.25f, 0.25 * 3.03 * 48.0}};

    const size_t t0 = 24064, length = t0 + twoSeconds;
    const auto input = stereoNoise (length);
    const double dryGain = trim * trim * (1 - (double)QVT::Parameters::describe (QVT::Parameters::mix).defaultValue);
    auto wetPart = [&] (const Channels<double>& out, size_t n) { return out[0][n] - dryGain * input[0][n]; };

    EngineRig a;
    a.prepare (rate, 512);
    auto plain = input;
    a.process (plain);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("delay value " + std::to_string (c.value));
        EngineRig b;
        b.prepare (rate, 512);
        auto delayed = input;
        b.process (delayed, 0, t0);
        b->parameterChanged (QVT::Parameters::delay, c.value);
        b.process (delayed, t0, length - t0);

        double peak = 0;
        for (size_t n = t0; n < length; ++n)
            peak = std::max (peak, std::abs (wetPart (plain, n)));
        for (size_t n = t0; n < length; ++n)
        {
            const double d = c.targetSamples * (1 - std::exp (-(double)(n - t0 + 1) / (0.05 * rate)));
            const auto k = (size_t)d;
            const double f = d - (double)k;
            const double expected = (1 - f) * wetPart (plain, n - k) + f * wetPart (plain, n - k - 1);
            ASSERT_NEAR (wetPart (delayed, n), expected, 1e-6 * peak) << "sample " << n;
        }
    }
}

struct LayoutCase
{
    const char* name;
    int inputs, outputs;
};

class EngineLayout : public ::testing::TestWithParam<LayoutCase>
{
};

// Every layout must sound like the stereo engine fed the same signal on both inputs, on the
// channels it writes, and leave the channels beyond the second alone.
TEST_P (EngineLayout, soundsLikeStereoWithTheSameInputOnBothChannels)
{
    const auto layout = GetParam();
    const size_t length = 24000;
    const auto signal = noise<double> (length, 5, 0.5);
    auto reference = copies<double> (signal, 2);
    EngineRig stereo;
    stereo.prepare (rate, 512);
    stereo.process (reference);

    // Channels other than the first carry other signals, except a second input that is heard.
    const size_t channels = (size_t)std::max ({layout.inputs, layout.outputs, 1});
    auto audio = copies<double> (signal, channels);
    for (size_t ch = 1; ch < channels; ++ch)
        audio[ch] = noise<double> (length, 100 + (uint32_t)ch, 0.5);
    if (layout.inputs > 1 && layout.outputs > 1)
        audio[1] = signal;
    const auto before = audio;

    EngineRig engine;
    engine.prepare (rate, 512, layout.inputs, layout.outputs);
    engine.process (audio);

    const size_t written = (size_t)std::min (layout.outputs, 2);
    for (size_t ch = 0; ch < channels; ++ch)
    {
        EXPECT_EQ (firstMismatch (audio[ch], ch < written ? reference[ch] : before[ch]), none) << "channel " << ch;
    }
    if (written == 2)
    {
        EXPECT_NE (firstMismatch (audio[0], audio[1]), none) << "each channel has its own early reflections";
    }
}

INSTANTIATE_TEST_SUITE_P (Layouts, EngineLayout,
                          ::testing::Values (LayoutCase{"monoToStereo", 1, 2}, LayoutCase{"monoToMono", 1, 1},
                                             LayoutCase{"stereoToMono", 2, 1}, LayoutCase{"stereo", 2, 2},
                                             LayoutCase{"stereoWithThirdChannel", 3, 3}, LayoutCase{"noOutputs", 2, 0}),
                          [] (const auto& test) { return std::string (test.param.name); });

TEST (EngineOutput, missingInputChannelsReadAsSilence)
{
    for (const auto& layout : {LayoutCase{"noInputs", 0, 2}, LayoutCase{"oneInThreeOut", 1, 3}})
    {
        SCOPED_TRACE (layout.name);
        EngineRig engine;
        engine.prepare (rate, 512, layout.inputs, layout.outputs);
        auto audio = copies<double> (noise<double> (24000, 9, 0.5), 3);
        const auto before = audio;
        engine.process (audio);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            for (double v : audio[ch])
                ASSERT_TRUE (layout.inputs == 0 ? v == 0.0 : std::isfinite (v));
        }
        EXPECT_EQ (firstMismatch (audio[2], before[2]), none);
    }
}

TEST (EngineOutput, samplesThatAreNotNumbersPassDryAndReachTheReverbAsSilence)
{
    const size_t length = 24000, at = 1000;
    const auto input = stereoNoise (length);
    auto silenced = input;
    silenced[0][at] = 0.0;
    const auto reference = render (silenced, [] (auto&) {});

    for (double bad : {std::nan (""), (double)INFINITY, -(double)INFINITY})
    {
        SCOPED_TRACE (bad);
        EngineRig engine;
        engine.prepare (rate, 512);
        auto audio = input;
        audio[0][at] = bad;
        engine.process (audio);

        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t n = 0; n < length; ++n)
            {
                if (ch == 0 && n == at)
                    EXPECT_TRUE (std::isnan (bad) ? std::isnan (audio[ch][n]) : audio[ch][n] == bad);
                else
                    ASSERT_EQ (audio[ch][n], reference[ch][n]) << "channel " << ch << " sample " << n;
            }
        EXPECT_TRUE (std::isfinite (engine->getMeterValue (0)));
    }
}

TEST (EngineOutput, floatAndDoubleBlocksSoundAlike)
{
    const auto input = stereoNoise (24000);
    const auto viaDouble = render (input, [] (auto&) {});

    EngineRig engine;
    engine.prepare (rate, 512);
    Channels<float> audio{{input[0].begin(), input[0].end()}, {input[1].begin(), input[1].end()}};
    engine.process (audio);
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t n = 0; n < audio[ch].size(); ++n)
            ASSERT_NEAR (audio[ch][n], viaDouble[ch][n], 1e-6) << "channel " << ch << " sample " << n;
}

} // namespace
