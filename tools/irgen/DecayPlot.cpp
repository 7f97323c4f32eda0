/*
 * Renders two PNG pictures of generated tails. drawDecayCurves lays out a 10 s by 100 dB grid and
 * traces each tail's broadband energy decay curve, taken from DecayAnalysis, as line segments.
 * drawSpectrogram computes Hann-windowed FFT frames of one response, keeps their power in dB, then
 * paints log-spaced frequency rows with the heat map relative to the loudest bin and adds
 * frequency and time ticks. Both share the margins and colours below and return the result of the
 * writer's save.
 */
#include "DecayPlot.h"

#include "DecayAnalysis.h"
#include "Fft.h"
#include "PngWriter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

namespace nimbrel::irgen
{
namespace
{
// Pixel margins around the data area, used by both pictures.
constexpr int left = 70, top = 20, right = 20, bottom = 50;
constexpr uint32_t gridColour = 0xDDDDDD, axisColour = 0x444444;

std::string format (const char* pattern, double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), pattern, value);
    return text;
}

/** Ten distinguishable colours, from deep blue (short decay) to dark red (long). */
uint32_t tailColour (int i)
{
    static const uint32_t colours[] = {0x1F3A93, 0x1F77B4, 0x17BECF, 0x2CA02C, 0x8CBF26,
                                       0xBCBD22, 0xFF7F0E, 0xE6550D, 0xD62728, 0x7F1D1D};
    // Colours repeat from the eleventh tail on.
    return colours[i % 10];
}

/** Black - purple - orange - yellow - white, for 0..1. */
uint32_t heat (double v)
{
    v = std::clamp (v, 0.0, 1.0);
    const double stops[5][3] = {{0, 0, 0}, {80, 18, 123}, {229, 80, 57}, {252, 200, 70}, {252, 253, 191}};
    // Piecewise linear over four segments: v = 0.6 gives p = 2.4, i = 2 and f = 0.4, which is 40 %
    // of the way from orange to yellow; i is capped at 3 so that v = 1 lands exactly on the last
    // stop.
    const double p = v * 4.0;
    const int i = std::min (3, (int)p);
    const double f = p - i;
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c)
        rgb = (rgb << 8) | (uint32_t)std::lround (stops[i][c] + f * (stops[i + 1][c] - stops[i][c]));
    return rgb;
}
} // namespace

bool DecayPlot::drawDecayCurves (const std::vector<std::vector<float>>& tails, int sampleRate, const std::string& path)
{
    const int width = 1000, height = 560;
    const double seconds = 10.0, floorDb = -100.0;
    PngWriter png (width, height);
    const int plotW = width - left - right, plotH = height - top - bottom;
    // px spreads 0 to 10 s across the plot width; py puts 0 dB at the top edge and -100 dB at the
    // bottom.
    auto px = [&] (double t) { return left + t / seconds * plotW; };
    auto py = [&] (double db) { return top + db / floorDb * plotH; };

    for (int s = 0; s <= 10; ++s)
    {
        png.line (px (s), top, px (s), top + plotH, gridColour);
        png.text ((int)px (s) - 4, top + plotH + 10, std::to_string (s), axisColour);
    }
    png.text (left + plotW / 2 - 4, top + plotH + 30, "s", axisColour);
    for (int db = 0; db >= -100; db -= 10)
    {
        // The -60 dB line, where T60 is read, is drawn darker than the rest of the grid.
        png.line (left, py (db), left + plotW, py (db), db == -60 ? 0x999999 : gridColour);
        png.text (8, (int)py (db) - 5, std::to_string (db) + " dB", axisColour);
    }

    for (size_t i = 0; i < tails.size(); ++i)
    {
        const std::vector<double> x (tails[i].begin(), tails[i].end());
        const auto edc = DecayAnalysis::energyDecayCurve (x);
        double lastX = px (0), lastY = py (0);
        // One point every sampleRate / 200 samples, that is 5 ms (240 samples at 48 kHz); the
        // first segment starts at 0 dB at time zero, matching the curve's first value.
        for (size_t n = 0; n < edc.size(); n += (size_t)(sampleRate / 200))
        {
            // Clamped at the floor, so each curve ends along the bottom edge instead of running
            // below it.
            const double db = std::max (edc[n], floorDb);
            const double cx = px ((double)n / sampleRate), cy = py (db);
            png.line (lastX, lastY, cx, cy, tailColour ((int)i));
            lastX = cx;
            lastY = cy;
        }
    }
    // The axes are drawn last, so they sit on top of the curves and the grid.
    png.line (left, top, left, top + plotH, axisColour);
    png.line (left, top + plotH, left + plotW, top + plotH, axisColour);
    return png.save (path);
}

bool DecayPlot::drawSpectrogram (const std::vector<float>& response, int sampleRate, const std::string& path)
{
    const int frame = 2048, hop = 256;
    // One spectrum column per hop; frames near the end reach past the response and are
    // zero-padded.
    const int columns = (int)(response.size() / hop);
    const int rows = 400;
    const double lowHz = 50.0, highHz = 20000.0;
    PngWriter png (left + columns / 2 + right, top + rows + bottom, 0xFFFFFF);

    const Fft fft ((size_t)frame);
    std::vector<std::complex<double>> buffer ((size_t)frame);
    std::vector<std::vector<double>> db ((size_t)columns, std::vector<double> ((size_t)frame / 2));
    double loudest = -300.0;
    for (int c = 0; c < columns; ++c)
    {
        for (int n = 0; n < frame; ++n)
        {
            const size_t i = (size_t)c * hop + (size_t)n;
            const double w = 0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * n / frame);
            buffer[(size_t)n] = i < response.size() ? w * response[i] : 0.0;
        }
        fft.forward (buffer.data());
        for (int k = 0; k < frame / 2; ++k)
        {
            // Power in dB; the 1e-30 term keeps silent frames finite, and loudest becomes the
            // reference for the colour scale.
            db[(size_t)c][(size_t)k] = 10.0 * std::log10 (std::norm (buffer[(size_t)k]) + 1e-30);
            loudest = std::max (loudest, db[(size_t)c][(size_t)k]);
        }
    }

    // Two time frames per pixel column; each row reads the bin of its log-spaced frequency.
    for (int x = 0; x < columns / 2; ++x)
        for (int y = 0; y < rows; ++y)
        {
            // Row 0 is 20 kHz and the last row is 50 Hz, spaced logarithmically; the bin is
            // rounded, so 1 kHz at 48 kHz gives 42.67, which rounds to bin 43.
            const double f = lowHz * std::pow (highHz / lowHz, (double)(rows - 1 - y) / (rows - 1));
            const auto k = (size_t)std::lround (f * frame / sampleRate);
            // Each pixel column takes the louder of its two frames, so short events survive the
            // halving.
            const double level = std::max (db[(size_t)(2 * x)][k], db[(size_t)(2 * x + 1)][k]);
            // The loudest bin maps to 1 and anything 100 dB or more below it maps to 0, which is
            // black.
            png.set (left + x, top + y, heat ((level - loudest + 100.0) / 100.0));
        }

    for (double f : {100.0, 1000.0, 10000.0})
    {
        // The row mapping inverted, to place each tick on the row of its frequency.
        const int y = top + (int)std::lround ((rows - 1) * (1.0 - std::log (f / lowHz) / std::log (highHz / lowHz)));
        png.line (left - 6, y, left - 1, y, axisColour);
        png.text (4, y - 5, f >= 1000.0 ? format ("%.0fk", f / 1000.0) + "Hz" : format ("%.0f", f) + "Hz", axisColour);
    }
    // Each pixel column spans two hops: at 48 kHz that is 48000 / 256 / 2 = 93.75 pixels per
    // second.
    const double pixelsPerSecond = (double)sampleRate / hop / 2.0;
    for (int s = 0; s * pixelsPerSecond < columns / 2; ++s)
    {
        const int x = left + (int)std::lround (s * pixelsPerSecond);
        png.line (x, top + rows + 1, x, top + rows + 6, axisColour);
        png.text (x - 4, top + rows + 12, std::to_string (s), axisColour);
    }
    png.text (left + columns / 4, top + rows + 32, "s", axisColour);
    return png.save (path);
}

} // namespace nimbrel::irgen
