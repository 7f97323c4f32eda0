#pragma once

#include <juce_core/juce_core.h>

namespace QVT::ParameterText
{
/** The number at the start of the text as a float; 0 when the text starts with no number. */
float leadingNumber (const juce::String& text);

/** Generic linear law: minimum + v * (maximum - minimum) with two decimals, at most five
    characters, then the label ("16.60%", "100.0%"). */
juce::String linearToText (float normalised, float minimum, float maximum, const juce::String& label);
float linearFromText (const juce::String& text, float minimum, float maximum);

/** Bass cut: 10 Hz .. 1000 Hz on a logarithmic law ("15.8 Hz", "1000. Hz"). */
juce::String bassCutToText (float normalised);
float bassCutFromText (const juce::String& text);

/** Pre-delay: 0 .. 500 ms, linear up to 1 ms then exponential ("0.00 ms", "500.0 ms"). */
juce::String delayToText (float normalised);
float delayFromText (const juce::String& text);

/** The pre-delay law shared with the engine: milliseconds for a normalised value. */
double delayMilliseconds (double normalised);

} // namespace QVT::ParameterText
