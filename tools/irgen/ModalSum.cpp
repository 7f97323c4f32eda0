/*
 * Sums a plate's modes at one pickup by placing each mode, weighted by transducerGain, as a line
 * on a 2^19-bin grid; a single inverse FFT then yields the sine sum.
 */
#include "ModalSum.h"

#include "Fft.h"

#include <cmath>
#include <complex>
#include <stdexcept>

namespace nimbrel::irgen
{
namespace
{
// At 48 kHz the bin spacing is 48000 / 524288, about 0.092 Hz.
constexpr size_t gridSize = (size_t)1 << 19;
constexpr double fadeStart = 16000.0;
constexpr double fadeEnd = 20000.0;
} // namespace

ModalSum::ModalSum (const PlateModel& p, int pickupIndex, int sampleRate) :
    plate (p), pickup (pickupIndex), rate (sampleRate)
{
}

double ModalSum::transducerGain (double f)
{
    const double driverCorner = 60.0;
    const double r = (f / driverCorner) * (f / driverCorner);
    // With r = (f / 60)^2, a 60 Hz tone gives r = 1 and a gain of 0.707 (-3 dB).
    const double driver = r / std::sqrt (1.0 + r * r); // 2nd-order high-pass
    const double pickupResponse = std::sqrt (1.0 + (f / 2000.0) * (f / 2000.0));
    double top = 1.0;
    if (f >= fadeEnd)
        top = 0.0;
    else if (f > fadeStart)
        top = 0.5 + 0.5 * std::cos (3.14159265358979323846 * (f - fadeStart) / (fadeEnd - fadeStart));
    return driver * pickupResponse * top;
}

std::vector<double> ModalSum::render (size_t length) const
{
    if (length > gridSize)
        throw std::invalid_argument ("ModalSum: response longer than the frequency grid");

    std::vector<std::complex<double>> lines (gridSize);
    for (const auto& mode : plate.modes())
    {
        const double gain = mode.gain[pickup] * transducerGain (mode.frequency);
        // Silent modes and modes at or above Nyquist add nothing to the grid.
        if (gain == 0.0 || mode.frequency >= 0.5 * rate)
            continue;
        // Nearest bin: 1 kHz at 48 kHz gives 10922.67, which rounds to 10923; modes that share a
        // bin add together.
        const auto bin = (size_t)std::lround (mode.frequency * (double)gridSize / rate);
        lines[bin] += gain;
    }
    analysis::Fft (gridSize).inverse (lines.data());

    // Im sum g e^{i w n} = sum g sin(w n)
    std::vector<double> out (length);
    for (size_t n = 0; n < length; ++n)
        out[n] = lines[n].imag();
    // Forces an exact zero, which rounding in the transform would otherwise leave slightly off.
    out[0] = 0.0;
    return out;
}

} // namespace nimbrel::irgen
