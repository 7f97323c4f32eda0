#pragma once

#include "PlateModel.h"

#include <cstddef>
#include <vector>

namespace nimbrel::irgen
{
/** The first 100 ms of the plate at its two pickups, made spectrally flat.

    A raw early plate response, like white noise, has a magnitude spectrum that scatters by
    several dB from bin to bin, and differently at the two pickups: convolved into the tail it
    would colour the two channels differently (one drum hit louder on one side). So each channel
    keeps the phase of its pickup's early response but gets a flat magnitude, by alternating
    projections (Griffin-Lim style): flatten the magnitude in frequency, then in time restore the
    channel's length, amplitude envelope and level, limit its crest factor, and repeat. The
    envelope of each channel is chosen so that its wanted energy and peak come out by themselves. The envelope fades
    to zero at the end. The two pickups sit far apart, so the channels stay decorrelated. */
class EarlyReflections
{
public:
    EarlyReflections (const PlateModel& plate, int sampleRate);

    /** Left and right channel, `length` samples each, close to the given peak and energies. */
    std::vector<std::vector<double>> synthesise (size_t length, double peak, const double energy[2]) const;

private:
    /** One channel: the plate's phases made flat under an envelope with the given crest limit. */
    std::vector<double> flatten (const std::vector<double>& plateResponse, double crest, double peak,
                                 double energy) const;

    const PlateModel& plate;
    int rate;
};

} // namespace nimbrel::irgen
