#pragma once

#include "Program.h"

#include <string_view>
#include <vector>

namespace QVT::Programs
{
/** Every factory program, "Default" first (every parameter's default, Mix included: stored
    projects and hosts that remember program numbers rely on it), then the bank, whose programs
    set the power and the parameters that shape the sound, and leave the routing (Mix) as the user
    set it. Built once; any thread. */
[[nodiscard]] const std::vector<Program>& all();

/** The program with this name, compared without regard to case; null when there is none. */
[[nodiscard]] const Program* find (std::string_view name) noexcept;

} // namespace QVT::Programs
