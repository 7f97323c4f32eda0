/*
 * Serialises floats to a headerless file, four bytes each, least significant byte first whatever
 * the host's order.
 */
#include "TableFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace nimbrel::irgen
{
bool TableFile::write (const std::string& path, const std::vector<float>& samples)
{
    std::vector<char> bytes (samples.size() * 4);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        uint32_t word;
        // The bit pattern is copied out, so 1.0f (0x3F800000) is written as 00 00 80 3F.
        std::memcpy (&word, &samples[i], 4);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + (size_t)b] = (char)((word >> (8 * b)) & 0xFF);
    }
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (bytes.data(), (std::streamsize)bytes.size());
    return (bool)file;
}

} // namespace nimbrel::irgen
