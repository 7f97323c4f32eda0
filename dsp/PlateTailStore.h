#pragma once

#include "MultiStageConvolver.h"
#include "ir/ImpulseResponses.h"

#include <array>
#include <cstddef>
#include <memory>

namespace QVT
{
/** The plate's responses at one host rate, converted and transformed for one convolver layout:
    each tail once (mono), and the two channels' early reflections, which the engine applies to the
    sounding slots' summed tail output. The early reflections and the tail are linear and time-invariant, so
    their order does not change the sound, and the long part is stored and convolved once for both
    channels. Immutable: every slot and engine at that rate and layout reads the same spectra. */
struct PlateTails
{
    std::array<fftconvolver::MultiStageSpectra, IR::numTails> spectra; // tails, for (H, T, front blocks)
    std::array<fftconvolver::MultiStageSpectra, 2> early;              // per channel, for (H, earlyBlockSize)
    std::array<size_t, IR::numTails> lengths{};                        // of the tails, samples at the host rate
    size_t longest = 0;                                                // the longest tail
    size_t earlyLength = 0;                                            // the longer channel's early reflections
    size_t earlyBlockSize = 0; // late partition length of the early reflections' layout
};

/** The process-wide store of plate responses. An engine asks for the set of its rate and layout
    while preparing; the first asker converts and transforms it, later ones share it. A set is
    freed when its last holder lets it go, which engines do only while preparing or when
    destroyed, never while processing. Any thread; allocates and may wait for another
    engine building the same set. */
namespace PlateTailStore
{
std::shared_ptr<const PlateTails> get (double sampleRate, size_t headBlockSize, size_t tailBlockSize,
                                       size_t frontBlocks = 0);

/** Sets that some engine still holds. */
int liveSets();
} // namespace PlateTailStore

} // namespace QVT
