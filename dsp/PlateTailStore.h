#pragma once

#include "TwoStageFFTConvolver.h"
#include "ir/ImpulseResponses.h"

#include <array>
#include <cstddef>
#include <memory>

namespace QVT
{
/** The ten plate tails at one host rate, converted and transformed for one convolver layout.
    Immutable: every slot, channel and engine at that rate and layout reads the same spectra. */
struct PlateTails
{
    std::array<fftconvolver::TwoStageSpectra, IR::numTails> spectra;
    std::array<size_t, IR::numTails> lengths {}; // samples at the host rate
    size_t longest = 0;
};

/** The process-wide store of plate tails. An engine asks for the set of its rate and layout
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
