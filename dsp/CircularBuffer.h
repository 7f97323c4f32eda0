#pragma once

namespace QVT::DSP
{
/** A multichannel delay line of doubles: a ring of `size` samples per channel.

    realloc() is called on the buffer in use and returns its replacement, which keeps the old
    buffer as its predecessor until the next realloc, so at most two generations exist.
*/
struct CircularBuffer
{
    CircularBuffer() = default;
    ~CircularBuffer();

    CircularBuffer (const CircularBuffer&) = delete;
    CircularBuffer& operator= (const CircularBuffer&) = delete;

    /** Frees the predecessor, then returns a new zeroed buffer whose predecessor is this one. */
    CircularBuffer* realloc (int numChannels, int numSamples);

    /** Audio thread: stores x at w, then advances w. */
    void write (int channel, double x) noexcept
    {
        auto& w = writePositions[channel];
        data[channel][w] = x;
        if (++w == size)
            w = 0;
    }

    /** The sample written k writes ago (k = 0: the latest), 0 <= k < size. */
    double read (int channel, int k) const noexcept
    {
        auto r = writePositions[channel] - 1 - k;
        if (r < 0)
            r += size;
        return data[channel][r];
    }

    /** Zeroes every sample and write position. */
    void clear() noexcept;

    int channels = 0;
    int size = 0;
    double** data = nullptr;
    int* writePositions = nullptr;
    CircularBuffer* predecessor = nullptr;
};

} // namespace QVT::DSP
