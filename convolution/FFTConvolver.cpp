#include "FFTConvolver.h"
#include "PowerOfTwo.h"

#include <algorithm>
#include <cstring>

namespace fftconvolver
{
namespace
{
constexpr size_t minProductBatch = 8;

} // namespace

FFTConvolver::FFTConvolver() = default;

FFTConvolver::~FFTConvolver()
{
    reset();
}

void FFTConvolver::reset()
{
    segments.clear();
    segmentsIR.clear();
    blockLength = 0;
    segSize = 0;
    segCount = 0;
    complexSize = 0;
    fftBuffer.clear();
    fft.init (0);
    preMultiplied.clear();
    conv.clear();
    overlap.clear();
    inputBuffer.clear();
    pairs = {};
    current = 0;
    inputBufferFill = 0;
    stagedItem = 0;
    stagedUnits = 0;
}

bool FFTConvolver::init (size_t blockSize, const float* ir, size_t irLen)
{
    reset();
    if (blockSize == 0)
        return false;
    if (irLen == 0)
        return true;

    blockLength = nextPowerOfTwo (blockSize);
    segSize = 2 * blockLength;
    // Integer ceiling: a float quotient can round down for long responses and drop their end.
    const size_t count = (irLen + blockLength - 1) / blockLength;
    complexSize = audiofft::AudioFFT::ComplexSize (segSize);

    fft.init (segSize);
    fftBuffer.resize (segSize);

    segments.reserve (count);
    segmentsIR.reserve (count);
    for (size_t i = 0; i < count; ++i)
    {
        segments.push_back (std::make_unique<SplitComplex> (complexSize));
        segmentsIR.push_back (std::make_unique<SplitComplex> (complexSize));
    }
    segCount = count;
    pairs.assign (4 * count, nullptr);
    update (ir, irLen);

    preMultiplied.resize (complexSize);
    conv.resize (complexSize);
    overlap.resize (blockLength);
    inputBuffer.resize (blockLength);
    inputBufferFill = 0;
    current = 0;
    return true;
}

bool FFTConvolver::update (const float* ir, size_t irLen)
{
    if (blockLength == 0)
        return irLen == 0;

    const size_t count = (irLen + blockLength - 1) / blockLength;
    if (count > segmentsIR.size())
        return false;

    segCount = count;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t n = std::min (blockLength, irLen - i * blockLength);
        std::memcpy (fftBuffer.data(), ir + i * blockLength, n * sizeof (float));
        std::fill (fftBuffer.data() + n, fftBuffer.data() + segSize, 0.0f);
        fft.fft (fftBuffer.data(), segmentsIR[i]->re(), segmentsIR[i]->im());
    }
    return true;
}

void FFTConvolver::transformInput()
{
    std::memcpy (fftBuffer.data(), inputBuffer.data(), blockLength * sizeof (float));
    std::fill (fftBuffer.data() + blockLength, fftBuffer.data() + segSize, 0.0f);
    fft.fft (fftBuffer.data(), segments[current]->re(), segments[current]->im());
}

// The product for the running block: the older partitions' sum plus partition 0.
void FFTConvolver::combinePartitionZero()
{
    conv.copyFrom (preMultiplied);
    ComplexMultiplyAccumulate (conv, *segments[current], *segmentsIR[0]);
}

// Writes n samples of the inverse-transformed block plus the overlap; at the end of a block
// keeps the second half as the next overlap and moves the ring on.
void FFTConvolver::emitStep (float* output, size_t pos, size_t n)
{
    Sum (output, fftBuffer.data() + pos, overlap.data() + pos, n);

    inputBufferFill += n;
    if (inputBufferFill == blockLength)
    {
        inputBuffer.setZero();
        inputBufferFill = 0;
        std::memcpy (overlap.data(), fftBuffer.data() + blockLength, blockLength * sizeof (float));
        current = (current > 0) ? (current - 1) : (segCount - 1);
    }
}

// preMultiplied += response i × input spectrum (current + i) mod S, for i in [first, end), in
// that order.
void FFTConvolver::accumulateOlderPartitions (size_t first, size_t end)
{
    if (first >= end)
        return;
    const size_t count = end - first;
    const float** reA = pairs.data();
    const float** imA = reA + count;
    const float** reB = imA + count;
    const float** imB = reB + count;
    for (size_t i = first; i < end; ++i)
    {
        const auto& response = *segmentsIR[i];
        const auto& spectrum = *segments[(current + i) % segCount];
        reA[i - first] = response.re();
        imA[i - first] = response.im();
        reB[i - first] = spectrum.re();
        imB[i - first] = spectrum.im();
    }
    ComplexMultiplyAccumulateSeries (preMultiplied.re(), preMultiplied.im(), reA, imA, reB, imB, count, complexSize);
}

void FFTConvolver::process (const float* input, float* output, size_t len)
{
    if (segCount == 0)
    {
        std::fill (output, output + len, 0.0f);
        return;
    }

    size_t processed = 0;
    while (processed < len)
    {
        const bool blockStarts = inputBufferFill == 0;
        const size_t n = std::min (len - processed, blockLength - inputBufferFill);
        const size_t pos = inputBufferFill;
        std::memcpy (inputBuffer.data() + pos, input + processed, n * sizeof (float));
        transformInput();

        // Partitions 1 … S−1 only see earlier blocks: their sum is formed once per block.
        // (current + i) mod S is the block that arrived i blocks ago.
        if (blockStarts)
        {
            preMultiplied.setZero();
            accumulateOlderPartitions (1, segCount);
        }

        combinePartitionZero();
        fft.ifft (fftBuffer.data(), conv.re(), conv.im());
        emitStep (output + processed, pos, n);
        processed += n;
    }
}

void FFTConvolver::beginBlock (const float* input)
{
    std::memcpy (inputBuffer.data(), input, blockLength * sizeof (float));
    std::memcpy (fftBuffer.data(), input, blockLength * sizeof (float));
    std::fill (fftBuffer.data() + blockLength, fftBuffer.data() + segSize, 0.0f);
    preMultiplied.setZero();
    stagedItem = 0;
    stagedUnits = 0;
}

// Items in order: the forward transform's pieces, the older partitions' products, the inverse
// transform's pieces (the first of them preceded by partition 0's product).
size_t FFTConvolver::blockWork() const noexcept
{
    return 4 * fft.pieceCount() + segCount - 1;
}

void FFTConvolver::advanceBlock (size_t unitsDone)
{
    const size_t pieces = fft.pieceCount();
    const size_t products = segCount - 1;
    while (stagedUnits < unitsDone && stagedItem < 2 * pieces + products)
    {
        if (stagedItem < pieces)
        {
            fft.fftPiece (stagedItem, fftBuffer.data(), segments[current]->re(), segments[current]->im());
            ++stagedItem;
            stagedUnits += 2;
        }
        else if (stagedItem < pieces + products)
        {
            // Products go in batches of at least minProductBatch: each pass over the bins also
            // loads and stores the running sum, which small batches would repeat too often.
            const size_t first = stagedItem - pieces + 1;
            const size_t remaining = products - (first - 1);
            const size_t batch = std::min (remaining, minProductBatch);
            const size_t wanted = unitsDone - stagedUnits;
            if (wanted < batch && unitsDone < blockWork())
                break;
            const size_t count = std::min (remaining, std::max (wanted, batch));
            accumulateOlderPartitions (first, first + count);
            stagedItem += count;
            stagedUnits += count;
        }
        else
        {
            const size_t piece = stagedItem - pieces - products;
            if (piece == 0)
                combinePartitionZero();
            fft.ifftPiece (piece, fftBuffer.data(), conv.re(), conv.im());
            ++stagedItem;
            stagedUnits += 2;
        }
    }
}

void FFTConvolver::finishBlock (float* output)
{
    advanceBlock (blockWork());
    emitStep (output, 0, blockLength);
}

} // namespace fftconvolver
