#pragma once

#include "ParameterTable.h"

#include <array>
#include <string_view>
#include <vector>

namespace QVT::Programs
{
/** One factory program: a name for its use, one line on what it is for, and normalised values
    (0..1, a choice's index over its last index) for the parameters 0 .. numValues - 1. */
struct Program
{
    const char* name;
    const char* purpose;
    std::array<float, Parameters::count> values;
    int numValues;
};

/** Mix is the last parameter, so a program that sets all but the last value keeps the Mix the
    user set for the routing (an insert at 20 %, a bus at 100 %). */
static_assert (Parameters::mix == Parameters::count - 1);

/** Every factory program, "Default" first (every parameter's default, Mix included: stored
    projects and hosts that remember program numbers rely on it), then the bank, whose programs
    set Power, Bass Cut, Damper and Pre-Delay and leave Mix alone. Built once; any thread. */
[[nodiscard]] const std::vector<Program>& all();

/** The program with this name, compared without regard to case; null when there is none. */
[[nodiscard]] const Program* find (std::string_view name) noexcept;

} // namespace QVT::Programs
