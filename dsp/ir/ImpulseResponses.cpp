#include "ImpulseResponses.h"

extern "C" const float gainCorrect[2] = {1.0f, 0.325059f};

namespace QVT::IR
{
namespace
{
constexpr int decayMilliseconds[numTails] = {470, 1100, 1800, 2480, 3150, 3820, 4500, 5160, 5830, 6500};

constexpr size_t lengths44100[numTails] = {41663,  133630, 189667, 202893, 249518,
                                           256126, 287874, 329488, 372452, 396854};
constexpr size_t lengths48000[numTails] = {45344,  145445, 206429, 220825, 271569,
                                           278762, 313320, 358609, 405378, 480033};

const float* const tails44100[numTails] = {
    Tail_44100_470ms_IR,  Tail_44100_1100ms_IR, Tail_44100_1800ms_IR, Tail_44100_2480ms_IR, Tail_44100_3150ms_IR,
    Tail_44100_3820ms_IR, Tail_44100_4500ms_IR, Tail_44100_5160ms_IR, Tail_44100_5830ms_IR, Tail_44100_6500ms_IR};
const float* const tails48000[numTails] = {
    Tail_48000_470ms_IR,  Tail_48000_1100ms_IR, Tail_48000_1800ms_IR, Tail_48000_2480ms_IR, Tail_48000_3150ms_IR,
    Tail_48000_3820ms_IR, Tail_48000_4500ms_IR, Tail_48000_5160ms_IR, Tail_48000_5830ms_IR, Tail_48000_6500ms_IR};
} // namespace

int tailDecayMilliseconds (int index)
{
    return index >= 0 && index < numTails ? decayMilliseconds[index] : 0;
}

Table tail (int baseRate, int index)
{
    if (index < 0 || index >= numTails)
        return {nullptr, 0};
    if (baseRate == 44100)
        return {tails44100[index], lengths44100[index]};
    if (baseRate == 48000)
        return {tails48000[index], lengths48000[index]};
    return {nullptr, 0};
}

Table earlyReflections (int baseRate, int channel)
{
    if (channel < 0 || channel > 1)
        return {nullptr, 0};
    if (baseRate == 44100)
        return {ER_44100_IR + channel * 4410, 4410};
    if (baseRate == 48000)
        return {ER_48000_IR + channel * 4800, 4800};
    return {nullptr, 0};
}

} // namespace QVT::IR
