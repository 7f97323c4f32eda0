/*
 * Keeps an RGB image as one byte vector, three bytes per pixel, row after row, and draws by
 * plotting single pixels. Rectangles, lines and text all go through set, which drops anything off
 * the canvas, so callers may draw past the edges. save hands the rows to libpng as an 8-bit RGB
 * PNG without interlacing.
 */
#include "PngWriter.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace nimbrel::irgen
{
PngWriter::PngWriter (int width, int height, uint32_t background) :
    w (width), h (height), pixels ((size_t)width * (size_t)height * 3)
{
    // The vector starts zeroed, so the background has to be painted; for the default white every
    // byte becomes 0xFF.
    fillRect (0, 0, w, h, background);
}

void PngWriter::set (int x, int y, uint32_t rgb)
{
    // This clipping is what lets fillRect, line and text run past the edges without bounds checks
    // of their own.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    auto* p = &pixels[((size_t)y * (size_t)w + (size_t)x) * 3];
    // Colours are packed 0xRRGGBB: 0x336699 stores 0x33, 0x66, 0x99.
    p[0] = (uint8_t)(rgb >> 16);
    p[1] = (uint8_t)(rgb >> 8);
    p[2] = (uint8_t)rgb;
}

void PngWriter::fillRect (int x, int y, int width, int height, uint32_t rgb)
{
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i)
            set (i, j, rgb);
}

void PngWriter::line (double x0, double y0, double x1, double y1, uint32_t rgb)
{
    // One step per pixel along the longer axis, plus one. From (0, 0) to (10, 3) this gives 11
    // steps and 12 points, so no column is skipped.
    const int steps = (int)std::ceil (std::max (std::abs (x1 - x0), std::abs (y1 - y0))) + 1;
    for (int s = 0; s <= steps; ++s)
    {
        const double t = (double)s / steps;
        const int x = (int)std::lround (x0 + t * (x1 - x0));
        const int y = (int)std::lround (y0 + t * (y1 - y0));
        set (x, y, rgb);
        set (x, y + 1, rgb); // two pixels thick, readable at a glance
    }
}

void PngWriter::text (int x, int y, const std::string& s, uint32_t rgb, int scale)
{
    // 3x5 glyphs, one row per 3-bit group, top row first.
    static const std::map<char, const char*> glyphs = {
        {'0', "111101101101111"}, {'1', "010110010010111"}, {'2', "111001111100111"}, {'3', "111001111001111"},
        {'4', "101101111001001"}, {'5', "111100111001111"}, {'6', "111100111101111"}, {'7', "111001010010010"},
        {'8', "111101111101111"}, {'9', "111101111001111"}, {'.', "000000000000010"}, {'-', "000000111000000"},
        {'k', "100101110101101"}, {'s', "011100010001110"}, {'d', "001001111101111"}, {'B', "110101110101110"},
        {'H', "101101111101101"}, {'z', "111001010100111"}, {'m', "000111111101101"}, {' ', "000000000000000"},
    };
    int cx = x;
    for (char c : s)
    {
        auto it = glyphs.find (c);
        if (it != glyphs.end())
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (it->second[row * 3 + col] == '1')
                        fillRect (cx + col * scale, y + row * scale, scale, scale, rgb);
        // Advance three glyph columns plus one blank column. A character without a glyph still
        // takes its width and leaves a gap.
        cx += 4 * scale;
    }
}

bool PngWriter::save (const std::string& path) const
{
    FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    // libpng reports errors by jumping back here, so this path also releases everything set up so
    // far.
    if (info == nullptr || setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, info != nullptr ? &info : nullptr);
        std::fclose (file);
        return false;
    }
    png_init_io (png, file);
    png_set_IHDR (png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    for (int y = 0; y < h; ++y)
        png_write_row (png, &pixels[(size_t)y * (size_t)w * 3]);
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    // fclose's result counts, because buffered bytes are only flushed there.
    return std::fclose (file) == 0;
}

} // namespace nimbrel::irgen
