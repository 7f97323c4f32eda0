#pragma once

#include <juce_core/juce_core.h>

namespace QVT
{
/** One factory program: normalised values for parameter indices 0 .. numValues - 1. */
struct FactoryProgram
{
    int number = 0;
    juce::String name;
    float values[64] = {};
    int numValues = 0;
};

} // namespace QVT
