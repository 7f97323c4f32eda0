#pragma once

#include <cstddef>

/** The plate responses built into the program, produced by tools/irgen at build time.
    Each table is contiguous little-endian 32-bit floats; every table starts with 0.0.
    The early-reflection tables are planar stereo: the left channel, then the right. */
extern "C"
{
    extern const float Tail_44100_470ms_IR[], Tail_44100_1100ms_IR[], Tail_44100_1800ms_IR[], Tail_44100_2480ms_IR[],
        Tail_44100_3150ms_IR[], Tail_44100_3820ms_IR[], Tail_44100_4500ms_IR[], Tail_44100_5160ms_IR[],
        Tail_44100_5830ms_IR[], Tail_44100_6500ms_IR[];
    extern const float Tail_48000_470ms_IR[], Tail_48000_1100ms_IR[], Tail_48000_1800ms_IR[], Tail_48000_2480ms_IR[],
        Tail_48000_3150ms_IR[], Tail_48000_3820ms_IR[], Tail_48000_4500ms_IR[], Tail_48000_5160ms_IR[],
        Tail_48000_5830ms_IR[], Tail_48000_6500ms_IR[];
    extern const float ER_44100_IR[], ER_48000_IR[];

    /** {unit-gain channel selector (0: left, else right), attenuation of the other channel in dB}. */
    extern const float gainCorrect[2];
}

namespace QVT::IR
{
/** A view of one stored response; {nullptr, 0} for arguments that name no table. */
struct Table
{
    const float* data;
    size_t length;
};

/** Number of plate tails, one per damper position, shortest decay first. */
constexpr int numTails = 10;

/** Decay time in milliseconds that tail index carries in its name (470 ... 6500). */
int tailDecayMilliseconds (int index);

/** Mono tail `index` (0..9) stored for baseRate 44100 or 48000. Any thread; no allocation. */
Table tail (int baseRate, int index);

/** One 100 ms channel (0 = left, 1 = right) of the early reflections stored for baseRate. */
Table earlyReflections (int baseRate, int channel);

} // namespace QVT::IR
