#pragma once

#include <string>
#include <vector>

namespace nimbrel::irgen
{
/** Raw table files: 32-bit IEEE floats, little-endian, no header, whatever the host's byte order. */
struct TableFile
{
    [[nodiscard]] static bool write (const std::string& path, const std::vector<float>& samples);
};

} // namespace nimbrel::irgen
