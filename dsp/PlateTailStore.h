#pragma once

#include "ThreeStageConvolver.h"
#include "ir/ImpulseResponses.h"

#include <array>
#include <cstddef>
#include <memory>

namespace QVT
{
/** The plate's responses at one host rate, converted and transformed for one convolver layout:
    per tail and output channel, the channel's early reflections followed by the tail, as one
    response (a convolution of the two). Immutable: every slot and engine at that rate and
    layout reads the same spectra. */
struct PlateTails
{
    std::array<std::array<fftconvolver::ThreeStageSpectra, 2>, IR::numTails> spectra; // [tail][channel]
    std::array<size_t, IR::numTails> lengths{}; // of the tails alone, samples at the host rate
    size_t longest = 0;                         // the longest tail alone
    size_t longestResponse = 0;                 // the longest tail with the early reflections
};

/** The process-wide store of plate responses. An engine asks for the set of its rate and layout
    while preparing; the first asker converts and transforms it, later ones share it. A set is
    freed when its last holder lets it go, which engines do only while preparing or when
    destroyed, never while processing. Any thread; allocates and may wait for another
    engine building the same set. */
namespace PlateTailStore
{
std::shared_ptr<const PlateTails> get (double sampleRate, size_t headBlockSize, size_t tailBlockSize);

/** Sets that some engine still holds. */
int liveSets();
} // namespace PlateTailStore

} // namespace QVT
