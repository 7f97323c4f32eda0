/*
 * Makes each block length's scratch entry on its first request and reuses it after; an entry's
 * whole-transform state is likewise allocated only when first asked for.
 */
#include "ConvolverScratch.h"

namespace fftconvolver
{
ConvolverScratch::Entry::Entry (size_t blockLength) :
    fftBuffer (2 * blockLength), product (blockLength + 1), fftWork (new double[2 * blockLength]()),
    length (blockLength)
{
}

double* ConvolverScratch::Entry::wholeTransformState()
{
    if (fftState == nullptr)
        fftState.reset (new double[2 * length]());
    return fftState.get();
}

ConvolverScratch::Entry& ConvolverScratch::forBlock (size_t blockLength)
{
    // For an unseen length, the map's operator[] inserts an empty pointer, which the check below
    // fills.
    auto& entry = entries[blockLength];
    if (entry == nullptr)
        entry = std::make_unique<Entry> (blockLength);
    return *entry;
}

} // namespace fftconvolver
