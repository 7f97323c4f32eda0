#pragma once

#include "PlateModel.h"

#include <cstddef>
#include <vector>

namespace nimbrel::irgen
{
/** The undamped sum of a plate's modes at one pickup, as heard through the driver and pickup:
    sum_k g_k T(f_k) sin(2 pi f_k n / fs). Each mode is a spectral line on a grid of fftSize
    bins (finer than 0.1 Hz, well below the narrowest mode's bandwidth); one inverse FFT sums
    them all. The result starts at exactly zero, as every mode starts with sin(0).

    T(f), the transducers: a moving-coil driver whose suspension resonance rolls the bottom off
    below about 60 Hz, and a pickup that senses displacement and, above 2 kHz, increasingly
    velocity (|1 + j f / 2 kHz|), so the plate is bright without a heavy bass. Above 16 kHz the
    modes fade out by 20 kHz, the top of both stored rates, so the two rates carry the same plate.
*/
class ModalSum
{
public:
    ModalSum (const PlateModel& plate, int pickup, int sampleRate);

    /** The first `length` samples (length must not exceed the FFT grid, 2^19 samples). */
    std::vector<double> render (size_t length) const;

    /** The transducers' magnitude at frequency f, without the plate. */
    static double transducerGain (double frequency);

private:
    const PlateModel& plate;
    int pickup;
    int rate;
};

} // namespace nimbrel::irgen
