#pragma once

#include "ParameterTable.h"

#include <array>
#include <bitset>
#include <string>

namespace QVT
{
/** A named set of parameter values: a factory program, or a preset listing the user loads. It
    sets the parameters it names and leaves the others as they are. */
struct Program
{
    std::string name;
    std::string purpose;                           // one line on what it is for; empty for a loaded listing
    std::array<float, Parameters::count> values{}; // normalised (a choice's index over its last index)
    std::bitset<Parameters::count> sets;           // which of the values it sets

    /** Sets a parameter's value and marks it as one the program sets. */
    void set (Parameters::Index index, float normalised)
    {
        values[(size_t)index] = normalised;
        sets.set ((size_t)index);
    }

    [[nodiscard]] bool setsParameter (Parameters::Index index) const { return sets.test ((size_t)index); }
};

} // namespace QVT
