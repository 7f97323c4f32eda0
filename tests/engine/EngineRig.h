#pragma once

#include "NimbrelDsp.h"
#include "TestSignals.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace nimbrel::test
{
/** Planar audio, one vector per channel. */
template <typename Sample>
using Channels = std::vector<std::vector<Sample>>;

/** The reverb engine driven as the processor drives it: prepare, parameter changes before a
    block, blocks processed in place. */
class EngineRig
{
public:
    EngineRig() : engine (std::make_unique<QVT::NimbrelDsp>()) {}

    QVT::NimbrelDsp& operator*() noexcept { return *engine; }
    QVT::NimbrelDsp* operator->() noexcept { return engine.get(); }

    void prepare (double rate, int block, int inputs = 2, int outputs = 2)
    {
        engine->prepareToPlay (rate, block, inputs, outputs);
        numChannels = std::max (inputs, outputs);
        blockSize = block;
    }

    /** Processes samples [start, start + count) of every channel in place, in blocks of `block`
        (the prepared size when 0). */
    template <typename Sample>
    void process (Channels<Sample>& audio, size_t start, size_t count, int block = 0)
    {
        // No allocation here: the allocation test counts everything inside process().
        const size_t step = (size_t)(block > 0 ? block : blockSize);
        std::array<Sample*, 8> pointers{};
        const size_t channels = std::min (audio.size(), pointers.size());
        auto callAt = [&] (size_t offset, size_t n)
        {
            for (size_t ch = 0; ch < channels; ++ch)
                pointers[ch] = audio[ch].data() + offset;
            call ((int)n, pointers.data());
        };
        if (count == 0)
            callAt (start, 0);
        for (size_t offset = start; offset < start + count; offset += step)
            callAt (offset, std::min (step, start + count - offset));
    }

    template <typename Sample>
    void process (Channels<Sample>& audio, int block = 0)
    {
        process (audio, 0, audio.empty() ? 0 : audio[0].size(), block);
    }

    int numChannels = 2;
    int blockSize = 512;

private:
    void call (int n, float* const* p) { engine->processFloat (n, p, p); }
    void call (int n, double* const* p) { engine->processDouble (n, p, p); }

    std::unique_ptr<QVT::NimbrelDsp> engine;
};

/** Where a switched slot is first heard: the first sample at which a and b differ by more than
    the float rounding that the switch's own bookkeeping brings (the fading slots are summed,
    and a wait may end inside a block, which is then processed in two pieces). The new slot
    fades in from zero, so the sample found lies a few samples after it starts. */
inline size_t switchHeardAt (const Channels<double>& a, const Channels<double>& b)
{
    return firstDifference (a, b, a[0].size(), 1e-7);
}

/** `channels` copies of one signal. */
template <typename Sample>
Channels<Sample> copies (const std::vector<double>& signal, size_t channels)
{
    return Channels<Sample> (channels, std::vector<Sample> (signal.begin(), signal.end()));
}

} // namespace nimbrel::test
