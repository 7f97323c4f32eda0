/*
 * Tests the texts each parameter shows and reads through the RangedAudioParameter a host sees, and
 * the order, IDs and defaults the host lists. Case rows refer to parameters by position: 0 Power,
 * 1 BassCut, 2 Damper, 3 Delay, 4 Mix. A tolerance of 0 demands the exact value.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace nimbrel::test;

namespace
{
struct TextCase
{
    int index;
    float normalised;
    const char* text;
};

struct ParseCase
{
    int index;
    const char* text;
    float normalised; // after the framework limits it to 0..1
    float tolerance;
};

// Looks the parameter up by the ID the processor gives for its position in the tree.
juce::RangedAudioParameter& parameter (QVT::NimbrelProcessor& p, int index)
{
    return *p.getParameterTree().getParameter (p.getParameterId (index));
}
} // namespace

TEST (ParameterText, valuesShowTheirDisplayTexts)
{
    auto processor = makeProcessor();
    // BassCut is linear from 10 to 1000 Hz, so 0.5 gives 10 + 0.5 × 990 = 505. Delay is not
    // linear: 0.33 shows 1 ms and 0.5 shows 4.83 ms. Texts keep four significant digits, as "1000.
    // Hz" and "197.6 ms" show. Damper shows its steps counted from 1, so 0 shows "1".
    const TextCase cases[] = {
        {1, 0.0f, "10.0 Hz"},   {1, 0.1f, "109.0 Hz"}, {1, 0.5f, "505.0 Hz"},    {1, 0.9f, "901.0 Hz"},
        {1, 1.0f, "1000. Hz"},  {3, 0.0f, "0.00 ms"},  {3, 0.1f, "0.30 ms"},     {3, 0.33f, "1.00 ms"},
        {3, 0.5f, "4.83 ms"},   {3, 0.6f, "12.22 ms"}, {3, 0.75f, "49.14 ms"},   {3, 0.9f, "197.6 ms"},
        {3, 0.99f, "455.3 ms"}, {3, 1.0f, "500.0 ms"}, {3, 0.9999f, "500.0 ms"}, {4, 0.166f, "16.60%"},
        {4, 0.0f, "0.00%"},     {4, 0.05f, "5.00%"},   {4, 0.5f, "50.00%"},      {4, 1.0f, "100.0%"},
        {0, 0.0f, "Off"},       {0, 1.0f, "On"},       {2, 0.0f, "1"},           {2, 1.0f, "10"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " at " + juce::String (c.normalised));
        EXPECT_EQ (parameter (*processor, c.index).getText (c.normalised, 1024), juce::String (c.text));
    }
}

TEST (ParameterText, typedTextIsReadAndLimitedToTheRange)
{
    auto processor = makeProcessor();
    const ParseCase cases[] = {
        {1, "100 Hz", 0.0909091f, 1e-6f}, {1, "505", 0.5f, 1e-6f},    {1, "5", 0.0f, 0.0f},
        {1, "2000 Hz", 1.0f, 0.0f},       {1, "abc", 0.0f, 0.0f},     {3, "1", 0.33f, 1e-7f},
        {3, "2 ms", 0.4048f, 1e-4f},      {3, "100", 0.8266f, 1e-4f}, {3, "500", 1.0f, 0.0f},
        {3, "600 ms", 1.0f, 0.0f},        {3, "-5 ms", 0.0f, 0.0f},   {3, "abc", 0.0f, 0.0f},
        {4, "50%", 0.5f, 1e-7f},          {4, "abc", 0.0f, 0.0f},     {4, "250", 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " from " + c.text);
        // getValueForText may return a value outside 0..1, so it is limited here the way the
        // framework limits it. "2000 Hz" then reads as 1, "5" Hz as 0, and "100 Hz" as (100 − 10)
        // / 990 ≈ 0.0909091.
        auto v = juce::jlimit (0.0f, 1.0f, parameter (*processor, c.index).getValueForText (c.text));
        EXPECT_NEAR (v, c.normalised, c.tolerance);
    }
}

TEST (ParameterText, hostListsFiveParametersInOrderWithTheirDefaults)
{
    auto processor = makeProcessor();
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), 5);

    const char* names[] = {"Power", "BassCut", "Damper", "Delay", "Mix"};
    const char* defaults[] = {"On", "109.0 Hz", "5", "0.00 ms", "16.60%"};
    // The host's normalised defaults, where Damper's default step 4 of 0..9 is 4/9. Damper's text
    // default is "5" because steps are shown counted from 1.
    const float hostDefaults[] = {1.0f, 0.1f, 4.0f / 9.0f, 0.0f, 0.166f};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (names[i]);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), juce::String (names[i]));
        EXPECT_EQ (p->getName (64), juce::String (names[i]));
        EXPECT_EQ (p->getCurrentValueAsText(), juce::String (defaults[i]));
        EXPECT_NEAR (p->getDefaultValue(), hostDefaults[i], 1e-6f);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_TRUE (p->getLabel().isEmpty());
    }
}
