#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel::irgen
{
/** An RGB canvas that saves itself as a PNG (libpng), for the generator's plots. */
class PngWriter
{
public:
    PngWriter (int width, int height, uint32_t background = 0xFFFFFF);

    void set (int x, int y, uint32_t rgb);
    void line (double x0, double y0, double x1, double y1, uint32_t rgb);
    void fillRect (int x, int y, int w, int h, uint32_t rgb);
    /** Digits, '.', '-', 'k', 's', 'd', 'B', 'H', 'z' and space in a 3x5 bitmap font, scaled. */
    void text (int x, int y, const std::string& s, uint32_t rgb, int scale = 2);

    bool save (const std::string& path) const;

    int width() const noexcept { return w; }
    int height() const noexcept { return h; }

private:
    int w, h;
    std::vector<uint8_t> pixels; // RGB rows
};

} // namespace nimbrel::irgen
