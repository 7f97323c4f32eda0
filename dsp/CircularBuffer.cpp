/*
 * Owns the heap arrays behind a ring buffer and builds replacements: each new buffer keeps the one
 * it replaced alive until the next realloc.
 */
#include "CircularBuffer.h"

#include <algorithm>

namespace QVT::DSP
{
CircularBuffer::~CircularBuffer()
{
    for (int c = 0; c < channels; ++c)
        delete[] data[c];
    delete[] data;
    delete[] writePositions;
    // This frees the older generation too. Its own predecessor was deleted and nulled by realloc,
    // so the chain ends there.
    delete predecessor;
}

CircularBuffer* CircularBuffer::realloc (int numChannels, int numSamples)
{
    delete predecessor;
    predecessor = nullptr;

    auto* next = new CircularBuffer();
    next->channels = numChannels;
    next->size = numSamples;
    if (numChannels > 0)
    {
        next->data = new double*[(size_t)numChannels];
        next->writePositions = new int[(size_t)numChannels]();
        for (int c = 0; c < numChannels; ++c)
            next->data[c] = new double[(size_t)numSamples]();
    }
    next->predecessor = this;
    return next;
}

void CircularBuffer::clear() noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        std::fill (data[c], data[c] + (size_t)size, 0.0);
        writePositions[c] = 0;
    }
}

} // namespace QVT::DSP
