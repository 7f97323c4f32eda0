#pragma once

#include "Buffer.h"
#include "SplitComplex.h"

#include <cstddef>
#include <map>
#include <memory>

namespace fftconvolver
{
/** Working memory whose contents never outlive one call of a convolver: the transform buffer,
    the product spectrum and the transforms' second buffer. Convolvers that run on one thread,
    one after another, can share one set, which saves most of their memory besides the input
    history. Entries, once made, stay where they are until the scratch is destroyed. */
class ConvolverScratch
{
public:
    struct Entry
    {
        explicit Entry (size_t blockLength);
        SampleBuffer fftBuffer;            // 2B samples
        SplitComplex product;              // B + 1 bins
        std::unique_ptr<double[]> fftWork; // 2B doubles for the transforms

        /** 2B doubles more, for transforms that run whole (AudioFFT::init's sharedState), made
            on first use. Allocates only then. */
        double* wholeTransformState();

    private:
        size_t length;
        std::unique_ptr<double[]> fftState;
    };

    ConvolverScratch() = default;
    ConvolverScratch (const ConvolverScratch&) = delete;
    ConvolverScratch& operator= (const ConvolverScratch&) = delete;

    /** The entry for partitions of blockLength (a power of two), made on first use. Allocates
        only then. */
    Entry& forBlock (size_t blockLength);

    void clear() { entries.clear(); }

private:
    std::map<size_t, std::unique_ptr<Entry>> entries;
};

} // namespace fftconvolver
