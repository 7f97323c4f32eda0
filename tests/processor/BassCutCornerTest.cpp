// What Bass Cut shows is the corner its filter cuts at: the panel's and host's text, the plain
// value LV2 hosts see and the high-pass the engine sets agree along the range and for every
// factory program.

#include "FactoryBank.h"
#include "NimbrelDsp.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace nimbrel::test;

namespace
{
constexpr double rate = 48000.0;

/** The section's gain at a frequency, from its transfer function. */
double gainAt (const QVT::Biquad& h, double hz)
{
    const auto z = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / rate); // z^-1
    return std::abs ((h.b0 + h.b1 * z + h.b2 * z * z) / (1.0 + h.a1 * z + h.a2 * z * z));
}

/** Where a high-pass is 3 dB below its gain in the passband, found by bisection in octaves. */
double measuredCorner (const QVT::Biquad& h)
{
    const auto target = gainAt (h, rate / 4.0) / std::sqrt (2.0);
    double low = 1.0, high = rate / 4.0;
    for (int i = 0; i < 60; ++i)
    {
        const auto middle = std::sqrt (low * high);
        (gainAt (h, middle) < target ? low : high) = middle;
    }
    return std::sqrt (low * high);
}
} // namespace

TEST (BassCut, textPlainValueAndFilterShowTheSameCorner)
{
    std::vector<float> values{0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (const auto& program : QVT::Programs::all())
        values.push_back (program.values[QVT::Parameters::bassCut]);

    auto processor = makeProcessor();
    auto& parameter =
        *processor->getParameterTree().getParameter (processor->getParameterId (QVT::Parameters::bassCut));
    QVT::NimbrelDsp engine;
    engine.prepareToPlay (rate, 512, 2, 2);
    for (auto v : values)
    {
        SCOPED_TRACE (v);
        engine.parameterChanged (QVT::Parameters::bassCut, v);
        const auto corner = measuredCorner (engine.getBassCutFilter());
        const auto shown = parameter.getText (v, 64).getDoubleValue();
        const auto plain = (double)QVT::Parameters::toPlain (QVT::Parameters::describe (QVT::Parameters::bassCut), v);
        EXPECT_NEAR (shown, corner, 0.01 * corner) << parameter.getText (v, 64);
        EXPECT_NEAR (plain, corner, 0.01 * corner);
        // Typed back, the text gives the value it was shown for, to the text's precision.
        EXPECT_NEAR (parameter.getValueForText (parameter.getText (v, 64)), v, 0.05f / 990.0f + 1e-6f);
    }
}

// The knob turns logarithmically in the corner, so the lower octaves keep most of its turn,
// while hosts and states go on storing the value.
TEST (BassCut, knobTurnsByOctavesOfTheCorner)
{
    const auto& bassCut = QVT::Parameters::describe (QVT::Parameters::bassCut);
    struct Mark
    {
        const char* text;
        float position;
    };
    const Mark marks[] = {{"10", 0.0f}, {"100", 0.5f}, {"1000", 1.0f}, {"20", 0.150515f}, {"300", 0.738561f}};
    for (const auto& mark : marks)
    {
        SCOPED_TRACE (mark.text);
        const auto v = QVT::Parameters::textToValue (bassCut, mark.text);
        EXPECT_NEAR (QVT::Parameters::knobPosition (bassCut, v), mark.position, 1e-5f);
        EXPECT_NEAR (QVT::Parameters::valueAtKnobPosition (bassCut, mark.position), v, 1e-6f);
    }
    const auto& mix = QVT::Parameters::describe (QVT::Parameters::mix);
    EXPECT_EQ (QVT::Parameters::knobPosition (mix, 0.3f), 0.3f);
    EXPECT_FALSE (mix.knobHasCurve());
}
