#include "UniformConvolver.h"
#include "PowerOfTwo.h"

#include <algorithm>
#include <cstring>

namespace fftconvolver
{
namespace
{
// Units of one transform piece (two stages of the transform) in the staged work.
constexpr size_t pieceUnits = 4;

// Staged products go in batches of at least this many partitions, each over all bins: a batch
// reads its partitions' spectra front to back, which the processor fetches ahead well, and each
// pass also loads and stores the running sums, which smaller batches would repeat too often.
constexpr size_t minProductBatch = 8;

// At least two: a reader (inputOwner) may still be in the block that its owner has just left
// in the same call, and must find that block's spectrum where it was.
size_t historyPartitions (size_t blockLength, size_t maxLength)
{
    return std::max<size_t> (2, (maxLength + blockLength - 1) / blockLength);
}

bool allZero (const float* x, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (x[i] != 0.0f)
            return false;
    return true;
}

} // namespace

UniformConvolver::UniformConvolver() = default;

UniformConvolver::~UniformConvolver()
{
    reset();
}

void UniformConvolver::reset()
{
    if (inputOwner != nullptr && inputOwner->pairedReader == this)
        inputOwner->pairedReader = nullptr;
    pairedReader = nullptr;
    olderSumGiven = false;
    inputSpectra.clear();
    ownInput = nullptr;
    responseSpectra.clear();
    stride = 0;
    capacity = 0;
    blockLength = 0;
    segSize = 0;
    segCount = 0;
    complexSize = 0;
    fft.init (0);
    scratch = nullptr;
    privateScratch.reset();
    ownSum.clear();
    preMultiplied = &ownSum;
    queued = false;
    overlap.clear();
    inputBuffer.clear();
    pairs = {};
    silentSegment = {};
    inputData = nullptr;
    silentFlags = nullptr;
    inputOwner = nullptr;
    history = nullptr;
    view = nullptr;
    segmentOwn = {};
    segmentPool = {};
    ownPool.clear();
    poolSize = 0;
    poolNext = 0;
    blockDiffers = false;
    historyOnly = false;
    stagedOpen = false;
    olderActive = false;
    current = 0;
    inputBufferFill = 0;
    waitingResponse = nullptr;
    waitingResponseLength = 0;
    waitingSpectra = nullptr;
    responseData = nullptr;
    stagedResponse = nullptr;
    stagedResponseLength = 0;
    stagedResponseParts = 0;
    stagedPiece = 0;
    stagedProductUnits = 0;
    stagedInversePiece = 0;
}

bool UniformConvolver::init (size_t blockSize, const float* ir, size_t irLen)
{
    reset();
    if (blockSize == 0)
        return false;
    if (irLen == 0)
        return true;

    // Integer ceiling: a float quotient can round down for long responses and drop their end.
    const size_t length = nextPowerOfTwo (blockSize);
    allocate (blockSize, (irLen + length - 1) / length, true, nullptr, nullptr, nullptr);
    update (ir, irLen);
    return true;
}

bool UniformConvolver::initHistory (size_t blockSize, size_t maxLength, const UniformConvolver* owner,
                                    ConvolverScratch* sharedScratch, float* historyStorage)
{
    reset();
    if (blockSize == 0)
        return false;
    const size_t length = nextPowerOfTwo (blockSize);
    const size_t partitions = historyPartitions (length, maxLength);
    if (owner != nullptr &&
        (owner->blockLength != length || owner->capacity != partitions || owner->inputOwner != nullptr))
        return false;
    return allocate (blockSize, partitions, false, owner, sharedScratch, historyStorage);
}

bool UniformConvolver::initInputHistory (size_t blockSize, size_t maxLength, ConvolverScratch* sharedScratch)
{
    if (!initHistory (blockSize, maxLength, nullptr, sharedScratch))
        return false;
    historyOnly = true;
    overlap.clear();
    ownSum.clear();
    inputBuffer.clear(); // the staged calls read the block from their argument
    return true;
}

bool UniformConvolver::initView (size_t blockSize, size_t maxLength, UniformConvolver& source, size_t ownPartitions,
                                 ConvolverScratch* sharedScratch)
{
    reset();
    if (blockSize == 0)
        return false;
    const size_t length = nextPowerOfTwo (blockSize);
    const size_t partitions = historyPartitions (length, maxLength);
    if (!source.historyOnly || source.blockLength != length || source.capacity != partitions)
        return false;
    history = &source;
    allocate (blockSize, partitions, false, nullptr, sharedScratch, nullptr);
    inputBuffer.clear(); // the staged calls read the block from their argument
    view = this;
    poolSize = std::max<size_t> (1, std::min (ownPartitions, partitions));
    ownPool.resize (2 * stride * poolSize);
    segmentOwn.assign (partitions, 0);
    segmentPool.assign (partitions, 0);
    return true;
}

size_t UniformConvolver::historyFloats (size_t blockSize, size_t maxLength) noexcept
{
    const size_t length = nextPowerOfTwo (blockSize);
    return blockSize == 0 ? 0 : 2 * ResponseSpectra::strideFor (length) * historyPartitions (length, maxLength);
}

bool UniformConvolver::allocate (size_t blockSize, size_t partitions, bool ownResponse, const UniformConvolver* owner,
                                 ConvolverScratch* sharedScratch, float* historyStorage)
{
    blockLength = nextPowerOfTwo (blockSize);
    segSize = 2 * blockLength;
    complexSize = audiofft::AudioFFT::ComplexSize (segSize);

    if (sharedScratch == nullptr)
        privateScratch = std::make_unique<ConvolverScratch>();
    scratch = &(sharedScratch != nullptr ? sharedScratch : privateScratch.get())->forBlock (blockLength);
    fft.init (segSize, scratch->fftWork.get());

    stride = ResponseSpectra::strideFor (blockLength);
    inputOwner = owner;
    if (owner == nullptr)
    {
        if (historyStorage == nullptr && history == nullptr)
            inputSpectra.resize (2 * stride * partitions);
        ownInput = historyStorage != nullptr ? historyStorage : inputSpectra.data();
        silentSegment.assign (partitions, 1);
    }
    inputData = owner != nullptr ? owner->ownInput : ownInput;
    view = owner != nullptr ? owner->view : nullptr;
    if (owner != nullptr && owner->pairedReader == nullptr)
        owner->pairedReader = this;
    silentFlags = owner != nullptr ? owner->silentSegment.data() : silentSegment.data();
    if (ownResponse)
    {
        responseSpectra.resize (2 * stride * partitions);
        responseData = responseSpectra.data();
    }
    capacity = partitions;
    segCount = 0;
    pairs.assign (3 * partitions, nullptr);

    ownSum.resize (complexSize);
    overlap.resize (blockLength);
    inputBuffer.resize (owner == nullptr ? blockLength : 0);
    inputBufferFill = 0;
    current = 0;
    return true;
}

void UniformConvolver::shareTransformState()
{
    if (privateScratch == nullptr && scratch != nullptr)
        fft.init (segSize, scratch->fftWork.get(), scratch->wholeTransformState());
}

bool UniformConvolver::update (const float* ir, size_t irLen)
{
    if (blockLength == 0)
        return irLen == 0;

    const size_t count = (irLen + blockLength - 1) / blockLength;
    if (count > capacity || responseSpectra.size() == 0)
        return false;

    waitingResponse = nullptr;
    waitingSpectra = nullptr;
    responseData = responseSpectra.data();
    segCount = count;
    for (size_t i = 0; i < count; ++i)
        transformResponsePartition (ir, irLen, i);
    return true;
}

bool UniformConvolver::fits (const ResponseSpectra& spectra) const noexcept
{
    return blockLength > 0 && spectra.blockSize() == blockLength && spectra.partitions() <= capacity;
}

bool UniformConvolver::useResponse (const ResponseSpectra& spectra)
{
    if (!fits (spectra))
        return false;
    waitingResponse = nullptr;
    waitingSpectra = nullptr;
    responseData = spectra.data();
    segCount = spectra.partitions();
    olderSumGiven = false; // formed by the input's owner with the response before this one
    return true;
}

bool UniformConvolver::deferResponse (const ResponseSpectra& spectra)
{
    if (!fits (spectra))
        return false;
    waitingResponse = nullptr;
    waitingSpectra = &spectra;
    return true;
}

size_t UniformConvolver::ownBytes() const noexcept
{
    return (inputSpectra.size() + ownPool.size() + responseSpectra.size() + overlap.size() + inputBuffer.size() +
            2 * ownSum.size()) *
               sizeof (float) +
           (privateScratch != nullptr ? (segSize + 2 * complexSize) * sizeof (float) + segSize * sizeof (double) : 0);
}

bool UniformConvolver::deferUpdate (const float* ir, size_t irLen)
{
    const size_t count = blockLength == 0 ? 0 : (irLen + blockLength - 1) / blockLength;
    if (count == 0 || count > capacity || responseSpectra.size() == 0)
        return update (ir, irLen);
    waitingSpectra = nullptr;
    waitingResponse = ir;
    waitingResponseLength = irLen;
    return true;
}

void UniformConvolver::transformResponsePartition (const float* ir, size_t irLen, size_t partition)
{
    const size_t n = std::min (blockLength, irLen - partition * blockLength);
    std::memcpy (fftBuffer(), ir + partition * blockLength, n * sizeof (float));
    std::fill (fftBuffer() + n, fftBuffer() + segSize, 0.0f);
    fft.fft (fftBuffer(), ownRe (partition), ownIm (partition));
}

// A deferred response becomes the one in force: from here on the block being started uses it.
void UniformConvolver::takeWaitingResponse()
{
    if (waitingSpectra != nullptr)
        useResponse (*waitingSpectra);
    stagedResponse = waitingResponse;
    stagedResponseLength = waitingResponseLength;
    stagedResponseParts = 0;
    if (waitingResponse == nullptr)
        return;
    stagedResponseParts = (waitingResponseLength + blockLength - 1) / blockLength;
    segCount = stagedResponseParts;
    responseData = responseSpectra.data();
    waitingResponse = nullptr;
}

// A view's block: the history's spectrum while its input is the same, else one of its own (a
// pool entry taken when the block first needs one). Returns whether the block is transformed here.
bool UniformConvolver::takeOwnSegment (bool silent)
{
    if (history == nullptr)
    {
        silentSegment[current] = silent ? 1 : 0;
        return !silent;
    }
    if (!blockDiffers)
    {
        segmentOwn[current] = 0;
        silentSegment[current] = history->silentSegment[current];
        return false;
    }
    silentSegment[current] = silent ? 1 : 0;
    if (silent)
    {
        segmentOwn[current] = 0;
        return false;
    }
    if (!segmentOwn[current])
    {
        segmentOwn[current] = 1;
        segmentPool[current] = poolNext;
        poolNext = poolNext + 1 == poolSize ? 0 : poolNext + 1;
    }
    return true;
}

void UniformConvolver::transformInput()
{
    if (inputOwner != nullptr)
        return;
    if (!takeOwnSegment (allZero (inputBuffer.data(), blockLength)))
        return;
    std::memcpy (fftBuffer(), inputBuffer.data(), blockLength * sizeof (float));
    std::fill (fftBuffer() + blockLength, fftBuffer() + segSize, 0.0f);
    fft.fft (fftBuffer(), ownInputRe (current), ownInputIm (current));
}

// The product for the running block: the older partitions' sum plus partition 0.
void UniformConvolver::combinePartitionZero()
{
    auto& conv = scratch->product;
    conv.copyFrom (*preMultiplied);
    if (segCount > 0 && !silentFlags[current])
        completeCurrentInput();
    if (segCount > 0 && !silentFlags[current])
        ComplexMultiplyAccumulate (conv.re(), conv.im(), inputRe (current), inputIm (current), responseRe (0),
                                   responseIm (0), complexSize);
}

// Writes n samples of the inverse-transformed block plus the overlap; at the end of a block
// keeps the second half as the next overlap and moves the ring on.
void UniformConvolver::emitStep (float* output, size_t pos, size_t n)
{
    Sum (output, fftBuffer() + pos, overlap.data() + pos, n);

    inputBufferFill += n;
    if (inputBufferFill == blockLength)
    {
        inputBuffer.setZero();
        inputBufferFill = 0;
        std::memcpy (overlap.data(), fftBuffer() + blockLength, blockLength * sizeof (float));
        nextSegment();
    }
}

// The ring segment of the block after the one under way: the staged block's, once it finishes.
size_t UniformConvolver::nextBlockSegment() const noexcept
{
    return stagedOpen ? (current > 0 ? current - 1 : capacity - 1) : current;
}

// A view reading the history's spectrum of the running block needs it whole.
void UniformConvolver::completeCurrentInput()
{
    if (view != nullptr && !view->segmentOwn[current])
        view->history->completeInputTransform();
}

void UniformConvolver::completeInputTransform()
{
    if (historyOnly && stagedOpen)
        advanceTransforms (pieceUnits * fft.pieceCount());
}

void UniformConvolver::restartInput (size_t fill)
{
    if (capacity == 0)
        return;
    if (inputOwner != nullptr)
        current = inputOwner->current;
    else if (history != nullptr)
        current = history->nextBlockSegment();
    if (inputOwner == nullptr)
    {
        std::fill (silentSegment.begin(), silentSegment.end(), 1);
        std::fill (segmentOwn.begin(), segmentOwn.end(), 0);
    }
    inputBuffer.setZero();
    inputBufferFill = fill % blockLength;
    blockDiffers = history != nullptr && inputBufferFill > 0;
    overlap.setZero();
    if (!queued) // a shared sum may hold another convolver's turn
        preMultiplied->setZero();
    olderActive = false;
    olderSumGiven = false;
    stagedOpen = false;
}

// preMultiplied += response i × input spectrum (current + i) mod S, for i in [first, end), in
// that order, over bins [binBegin, binEnd). Silent input spectra are left out. Returns whether
// any partition took part.
bool UniformConvolver::accumulateOlderPartitions (size_t first, size_t end, size_t binBegin, size_t binEnd)
{
    const size_t batch = end > first ? end - first : 0;
    const float** a = pairs.data();
    const float** b = a + batch;
    size_t count = 0;
    size_t segment = (current + first) % capacity;
    for (size_t i = first; i < end; ++i, segment = segment + 1 == capacity ? 0 : segment + 1)
    {
        if (silentFlags[segment])
            continue;
        a[count] = responseRe (i) + binBegin;
        b[count] = inputRe (segment) + binBegin;
        ++count;
    }
    if (count > 0 && binBegin < binEnd)
        ComplexMultiplyAccumulateSeries (preMultiplied->re() + binBegin, preMultiplied->im() + binBegin, a, b, stride,
                                         count, binEnd - binBegin);
    return count > 0;
}

// The reader's next call starts the same block as this one's, with its response in force.
bool UniformConvolver::readerInStep() const noexcept
{
    const auto* reader = pairedReader;
    return reader != nullptr && reader->inputBufferFill == 0 && reader->current == current &&
           reader->waitingResponse == nullptr && reader->waitingSpectra == nullptr && reader->segCount > 0;
}

// This block's sum of older partitions, and the paired reader's with it when it is in step: the
// partitions both responses have go through the input spectra once, the rest of the longer one
// follows, so every sum adds its products in the order of its own.
void UniformConvolver::formOlderSums()
{
    preMultiplied->setZero();
    if (!readerInStep())
    {
        olderActive = accumulateOlderPartitions (1, segCount, 0, complexSize);
        return;
    }

    auto& reader = *pairedReader;
    reader.preMultiplied->setZero();
    const size_t common = std::min (segCount, reader.segCount);
    const size_t batch = common > 1 ? common - 1 : 0;
    const float** a1 = pairs.data();
    const float** a2 = a1 + batch;
    const float** b = a2 + batch;
    size_t count = 0;
    size_t segment = (current + 1) % capacity;
    for (size_t i = 1; i < common; ++i, segment = segment + 1 == capacity ? 0 : segment + 1)
    {
        if (silentFlags[segment])
            continue;
        a1[count] = responseRe (i);
        a2[count] = reader.responseRe (i);
        b[count] = inputRe (segment);
        ++count;
    }
    if (count > 0)
        ComplexMultiplyAccumulateSeriesPair (preMultiplied->re(), preMultiplied->im(), reader.preMultiplied->re(),
                                             reader.preMultiplied->im(), a1, a2, b, stride, count, complexSize);
    olderActive = accumulateOlderPartitions (std::max<size_t> (common, 1), segCount, 0, complexSize) || count > 0;
    reader.olderActive =
        reader.accumulateOlderPartitions (std::max<size_t> (common, 1), reader.segCount, 0, complexSize) || count > 0;
    reader.olderSumGiven = true;
}

void UniformConvolver::process (const float* input, float* output, size_t len)
{
    if (capacity == 0)
    {
        std::fill (output, output + len, 0.0f);
        return;
    }

    // Input histories and views take their blocks through the staged calls only.
    if (historyOnly || history != nullptr)
    {
        if (output != nullptr)
            std::fill (output, output + len, 0.0f);
        return;
    }

    size_t processed = 0;
    while (processed < len)
    {
        const bool blockStarts = inputBufferFill == 0;
        if (blockStarts && waitingResponse != nullptr)
            update (waitingResponse, waitingResponseLength);
        else if (blockStarts && waitingSpectra != nullptr)
            useResponse (*waitingSpectra);
        const size_t n = std::min (len - processed, blockLength - inputBufferFill);
        const size_t pos = inputBufferFill;
        if (inputOwner == nullptr)
            std::memcpy (inputBuffer.data() + pos, input + processed, n * sizeof (float));
        transformInput();

        // Partitions 1 … S−1 only see earlier blocks: their sum is formed once per block.
        // (current + i) mod S is the block that arrived i blocks ago.
        if (blockStarts && olderSumGiven)
            olderSumGiven = false;
        else if (blockStarts)
            formOlderSums();

        combinePartitionZero();
        if (olderActive || !silentFlags[current])
            fft.ifft (fftBuffer(), scratch->product.re(), scratch->product.im());
        else
            scratch->fftBuffer.setZero(); // the transform of zeros, up to the sign of zero
        emitStep (output + processed, pos, n);
        processed += n;
    }
}

// The input's first transform piece runs here, since the transform buffer holds nothing
// between calls; a convolver reading another's input only counts it.
void UniformConvolver::beginBlock (const float* input)
{
    takeWaitingResponse();
    olderSumGiven = false;
    if (!queued)
        preMultiplied->setZero();
    olderActive = false;
    stagedOpen = true;
    stagedPiece = queued ? 0 : 1;
    stagedProductUnits = 0;
    stagedInversePiece = 0;
    if (inputOwner != nullptr)
        return;
    // From here on "silent" means: no input transform of this convolver's own to do.
    stagedInputSilent = !takeOwnSegment (allZero (input, blockLength));
    blockDiffers = false;
    if (stagedInputSilent)
        return;
    // Queued, the transform runs in this convolver's turn: until then the block waits, zero-padded,
    // where its spectrum will go (2·stride ≥ 2B floats), and the transform reads it from there.
    float* block = queued ? ownInputRe (current) : fftBuffer();
    std::memcpy (block, input, blockLength * sizeof (float));
    std::fill (block + blockLength, block + segSize, 0.0f);
    if (!queued)
        fft.fftPiece (0, block, ownInputRe (current), ownInputIm (current));
}

void UniformConvolver::joinWorkQueue (SplitComplex& sharedSum, double* sharedTransformState)
{
    if (blockLength == 0 || sharedSum.size() != complexSize)
        return;
    ownSum.clear();
    preMultiplied = &sharedSum;
    fft.init (segSize, scratch->fftWork.get(), sharedTransformState);
    queued = true;
}

void UniformConvolver::startTurn()
{
    preMultiplied->setZero();
}

size_t UniformConvolver::olderPartitions() const noexcept
{
    return segCount > 0 ? segCount - 1 : 0;
}

size_t UniformConvolver::blockWork() const noexcept
{
    if (historyOnly)
        return pieceUnits * fft.pieceCount();
    return pieceUnits * fft.pieceCount() * (2 + stagedResponseParts) + olderPartitions();
}

void UniformConvolver::advanceBlock (size_t unitsDone)
{
    advanceTransforms (unitsDone);
    advanceProducts (unitsDone);

    // The last inverse piece writes the transform buffer, which holds nothing between calls:
    // finishBlock runs it.
    const size_t pieces = fft.pieceCount();
    while (stagedUnitsDone() < unitsDone && stagedProductUnits == olderPartitions() && stagedInversePiece + 1 < pieces)
        inverseTransformStep (stagedInversePiece++);
}

void UniformConvolver::inverseTransformStep (size_t piece)
{
    if (piece == 0)
    {
        combinePartitionZero();
        stagedOutputSilent = !olderActive && silentFlags[current];
    }
    if (!stagedOutputSilent)
        fft.ifftPiece (piece, fftBuffer(), scratch->product.re(), scratch->product.im());
    else if (piece + 1 == fft.pieceCount())
        scratch->fftBuffer.setZero();
}

// The input's transform first (it reads fftBuffer, which then is free), then the deferred
// response's partitions, each through fftBuffer in turn. Only one transform runs at a time.
void UniformConvolver::advanceTransforms (size_t unitsDone)
{
    const size_t pieces = fft.pieceCount();
    const size_t total = pieces * (1 + stagedResponseParts);
    while (stagedUnitsDone() < unitsDone && stagedPiece < total)
    {
        const size_t transform = stagedPiece / pieces;
        const size_t piece = stagedPiece % pieces;
        // A convolver reading another's input counts the input transform's units without
        // doing them, so that its staged work keeps in step behind the owner's.
        if (transform == 0)
        {
            if (inputOwner == nullptr && !stagedInputSilent)
                fft.fftPiece (piece, queued ? ownInputRe (current) : fftBuffer(), ownInputRe (current),
                              ownInputIm (current));
        }
        else
        {
            const size_t partition = transform - 1;
            if (piece == 0)
            {
                const size_t offset = partition * blockLength;
                const size_t n = std::min (blockLength, stagedResponseLength - offset);
                std::memcpy (fftBuffer(), stagedResponse + offset, n * sizeof (float));
                std::fill (fftBuffer() + n, fftBuffer() + segSize, 0.0f);
            }
            fft.fftPiece (piece, fftBuffer(), ownRe (partition), ownIm (partition));
        }
        ++stagedPiece;
    }
    if (stagedPiece == total)
        stagedResponse = nullptr;
}

void UniformConvolver::advanceProducts (size_t unitsDone)
{
    if (stagedPiece < fft.pieceCount() * (1 + stagedResponseParts))
        return;
    const size_t products = olderPartitions();
    while (stagedProductUnits < products && stagedUnitsDone() < unitsDone)
    {
        const size_t remaining = products - stagedProductUnits;
        const size_t batch = std::min (remaining, minProductBatch);
        const size_t wanted = unitsDone - stagedUnitsDone();
        if (wanted < batch && unitsDone < blockWork())
            return;
        const size_t count = std::min (remaining, std::max (wanted, batch));
        const size_t first = 1 + stagedProductUnits;
        olderActive = accumulateOlderPartitions (first, first + count, 0, complexSize) || olderActive;
        stagedProductUnits += count;
    }
}

size_t UniformConvolver::stagedUnitsDone() const noexcept
{
    return pieceUnits * (stagedPiece + stagedInversePiece) + stagedProductUnits;
}

void UniformConvolver::finishBlock (float* output)
{
    if (historyOnly)
    {
        advanceTransforms (blockWork());
        stagedOpen = false;
        current = (current > 0) ? (current - 1) : (capacity - 1);
        return;
    }
    stagedOpen = false;
    advanceBlock (blockWork());
    inverseTransformStep (stagedInversePiece++);
    emitStep (output, 0, blockLength);
}

void UniformConvolver::finishBlockAdding (float* into, float* next)
{
    stagedOpen = false;
    advanceBlock (blockWork());
    inverseTransformStep (stagedInversePiece++);
    if (!stagedOutputSilent)
    {
        Sum (into, into, fftBuffer(), blockLength);
        Sum (next, next, fftBuffer() + blockLength, blockLength);
    }
    nextSegment();
}

} // namespace fftconvolver
