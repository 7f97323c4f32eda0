#pragma once

#include "AudioFFT.h"
#include "Buffer.h"
#include "ConvolverScratch.h"
#include "ConvolutionKernels.h"
#include "ResponseSpectra.h"
#include "SplitComplex.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace fftconvolver
{
/** Zero-latency uniformly partitioned convolution (overlap-add in the frequency domain).
    Every call returns as many samples as it receives. The response can be replaced in place
    with update(), keeping the input history, as long as it needs no more partitions than init
    created; or the convolver can read a response transformed elsewhere (useResponse), which
    many convolvers can share. */
class UniformConvolver
{
public:
    UniformConvolver();
    UniformConvolver (const UniformConvolver&) = delete;
    UniformConvolver& operator= (const UniformConvolver&) = delete;
    virtual ~UniformConvolver();

    /** Builds the convolver for irLen samples with partitions of blockSize rounded up to a power
        of two. False only for blockSize 0. irLen 0 gives a convolver that outputs silence.
        Allocates. */
    bool init (size_t blockSize, const float* ir, size_t irLen);

    /** Builds only the input history and working buffers, for responses of up to maxLength
        samples given later with useResponse; until then the output is silence. False only for
        blockSize 0. Allocates.

        With inputOwner, the convolver keeps no input history of its own but reads the owner's,
        which must have been built the same way (false otherwise). The owner must then be given
        the same input in the same calls of at most B samples, each one just before this
        convolver's, and outlive it:
        two responses of one input (the two channels of a stereo response) keep the input once.

        With sharedScratch the convolver keeps no working memory of its own besides its history,
        overlap and running sum; every convolver using it must run on one thread, and it must
        outlive them. With historyStorage (historyFloats floats, 64-byte aligned, outliving
        the convolver; its contents do not matter, since a block's spectrum is read only once
        written) the input history lives there, so that a caller can keep many in one
        allocation. */
    bool initHistory (size_t blockSize, size_t maxLength, const UniformConvolver* inputOwner = nullptr,
                      ConvolverScratch* sharedScratch = nullptr, float* historyStorage = nullptr);

    /** Floats of the input history initHistory builds for these arguments. */
    static size_t historyFloats (size_t blockSize, size_t maxLength) noexcept;

    /** Builds an input history only, for views (initView) to read: the staged calls (beginBlock
        … finishBlock, whole blocks only) transform the input into the ring and produce no output
        (output may be null); process does nothing. False only for blockSize 0. Allocates. */
    bool initInputHistory (size_t blockSize, size_t maxLength, ConvolverScratch* sharedScratch = nullptr);

    /** Builds a convolver whose input is that of `history` (built by initInputHistory with the
        same arguments, false otherwise) except in the blocks the caller marks as differing
        (markInputDiffers): those it transforms itself, into a pool of ownPartitions spectra used
        in turn, so at most that many differing blocks may lie within one response length. The
        history must be given its input in the same calls just before this convolver, and outlive
        it. A view runs whole blocks through the staged calls only (process writes silence), keeps
        its own overlap and running sum, and may itself be read by a convolver built with
        initHistory (inputOwner). Allocates. */
    bool initView (size_t blockSize, size_t maxLength, UniformConvolver& history, size_t ownPartitions,
                   ConvolverScratch* sharedScratch = nullptr);

    /** View: the input of the block under way (or the next to start) differs from the history's
        in some sample, so the block is transformed from this convolver's own input. Cleared when
        the block ends. */
    void markInputDiffers() noexcept { blockDiffers = true; }

    /** The input before now becomes silence: the history is emptied (without touching its
        memory beyond flags), the output still owed by earlier input is dropped, and the block
        position becomes `fill` (mod B). A view takes its ring position from its history, a reader
        from its input owner, which must have been restarted first. Any staged block under way is
        abandoned. Allocates nothing. */
    void restartInput (size_t fill);

    /** Input history: finishes the input transform of the staged block under way. */
    void completeInputTransform();

    /** Replaces the response without allocating. Returns false and changes nothing when the new
        response needs more partitions than init created, or the convolver was built with
        initHistory and has no room for a response of its own. */
    bool update (const float* ir, size_t irLen);

    /** Reads its response from spectra from now on: no transform, no copy. The spectra must have
        this convolver's partition length, no more partitions than it was built for, and stay
        valid while in use. False, changing nothing, otherwise. Allocates nothing. */
    bool useResponse (const ResponseSpectra& spectra);

    /** Like useResponse, but from the start of the next block, as deferUpdate. */
    bool deferResponse (const ResponseSpectra& spectra);

    /** Like update, but the response takes effect at the start of the next block and its
        partitions are transformed only then: by process, or, on the staged path, as part of that
        block's spread work. A block already under way finishes with the old response. The caller
        keeps `ir` valid and unchanged until that next block has been finished (or until update,
        init or reset). A later update or deferUpdate replaces a response still waiting. */
    bool deferUpdate (const float* ir, size_t irLen);

    /** Convolves len samples; input and output must not overlap. Allocates nothing. */
    void process (const float* input, float* output, size_t len);

    /** Frees everything and returns to the constructed state. */
    void reset();

    /** For a convolver driven only by process (never the staged calls below), with a shared
        scratch: its transforms then keep no state of their own between calls either. Allocates
        nothing. */
    void shareTransformState();

    /** Partition length B (0 when empty). */
    size_t blockSize() const noexcept { return blockLength; }
    /** Partitions of the response in force. */
    size_t segmentCount() const noexcept { return segCount; }
    /** Partitions allocated by init. */
    size_t segmentCapacity() const noexcept { return capacity; }

    /** Staged processing of one whole block, for callers that spread a block's work over time.
        Valid only between blocks (no partial block buffered) and with at least one partition.
        beginBlock, any advanceBlock calls, then finishBlock give exactly the floats that
        process (input, output, B) gives; update must not be called in between (deferUpdate
        may). The work is measured in units (one transform piece: 4, one partition's products
        over all bins: 1). beginBlock reads the input at once; the other convolvers sharing the
        scratch may run between these calls. Allocates nothing. */
    void beginBlock (const float* input);
    /** Units of one whole block. */
    size_t blockWork() const noexcept;
    /** Works on the started block, in order, until at least `unitsDone` units are done. */
    void advanceBlock (size_t unitsDone);
    /** Does what remains and writes the block's B output samples. */
    void finishBlock (float* output);
    /** Like finishBlock, but adds the block's output to `into` and what it leaves for the next
        block to `next` (B samples each), keeping no overlap of its own: for views whose outputs
        are summed where they are heard (LateOutputRing). The sums are those finishBlock gives.
        Allocates nothing. */
    void finishBlockAdding (float* into, float* next);
    /** For a view that only finishes blocks by adding: frees its overlap. */
    void keepNoOverlap() { overlap.clear(); }
    /** For convolvers whose staged blocks are run one after another, never interleaved (a work
        queue's turns): the running sum and the transform's state between pieces are `sharedSum`
        (B + 1 bins) and `sharedTransformState` (2B doubles), which all of them use in turn, and
        beginBlock leaves the input transform, and the sum's clearing (startTurn), to the turn.
        Only for convolvers whose input is their own or a history's (initView). Allocates
        nothing; frees the own sum. */
    void joinWorkQueue (SplitComplex& sharedSum, double* sharedTransformState);
    /** Queued: this convolver's turn at its staged block begins. */
    void startTurn();

    /** Whether the staged block under way also transforms a deferred response. */
    bool blockTransformsResponse() const noexcept { return stagedResponseParts > 0; }
    /** Whether the staged path may be used now. */
    bool isBetweenBlocks() const noexcept { return segCount > 0 && inputBufferFill == 0; }
    /** Bytes of the input history and working buffers, without a shared response or scratch. */
    size_t ownBytes() const noexcept;

private:
    size_t blockLength = 0;
    size_t segSize = 0;
    size_t segCount = 0;
    size_t complexSize = 0;
    // Spectra side by side in one array each, every one its real then its imaginary part, each
    // part `stride` floats long: the products then walk memory in order, which the processor
    // can fetch ahead.
    SampleBuffer inputSpectra;         // a ring of `capacity` blocks, written backwards (none when shared)
    float* ownInput = nullptr;         // the ring written: inputSpectra's, or storage given by initHistory
    const float* inputData = nullptr;  // the ring read: its own, or its input owner's
    const char* silentFlags = nullptr; // silentSegment, its own or its input owner's
    const UniformConvolver* inputOwner = nullptr;
    // Views (initView): the history whose spectra are read where the input is the same, and per
    // ring segment whether the spectrum is the view's own instead, at which index of its pool.
    UniformConvolver* history = nullptr;
    const UniformConvolver* view = nullptr; // the view whose segments this convolver reads: itself or its owner
    std::vector<char> segmentOwn;
    std::vector<size_t> segmentPool;
    SampleBuffer ownPool;
    size_t poolSize = 0, poolNext = 0;
    bool blockDiffers = false;
    bool historyOnly = false; // initInputHistory: transforms its input, produces nothing
    bool stagedOpen = false;  // a staged block has begun and not finished
    // The first convolver reading this one's input: while both run the same blocks, this one
    // forms the reader's sum of older partitions along with its own, reading each input spectrum
    // once for both.
    mutable UniformConvolver* pairedReader = nullptr;
    bool olderSumGiven = false;          // the owner has formed this block's sum of older partitions
    SampleBuffer responseSpectra;        // its own response, earliest partition first (none after initHistory)
    const float* responseData = nullptr; // the response in force: its own or shared spectra
    size_t stride = 0;
    size_t capacity = 0;                              // partitions allocated by init
    std::unique_ptr<ConvolverScratch> privateScratch; // when none is shared
    ConvolverScratch::Entry* scratch = nullptr;       // transform buffer and product, for one call
    audiofft::AudioFFT fft;
    SplitComplex ownSum;                   // the running block's sum of older partitions' products
    SplitComplex* preMultiplied = &ownSum; // ownSum, or a work queue's (joinWorkQueue)
    bool queued = false;                   // joinWorkQueue
    SampleBuffer overlap;
    size_t current = 0;
    SampleBuffer inputBuffer; // none when reading another's input
    size_t inputBufferFill = 0;
    std::vector<const float*> pairs; // scratch for the series kernels: up to 3 pointers per partition
    // Per input spectrum: its block was all zeros, so its products would add only zeros; the
    // spectrum is then neither computed nor read. Skipping them leaves every sum as it was (a
    // running sum that starts at +0 never becomes −0, and adding ±0 to it changes nothing).
    std::vector<char> silentSegment;
    bool olderActive = false; // the running block's older partitions contributed something

    const float* waitingResponse = nullptr; // deferUpdate's response, until its block starts
    size_t waitingResponseLength = 0;
    const ResponseSpectra* waitingSpectra = nullptr; // deferResponse's, until its block starts

    // Staged path: progress through the block's work, in this order: the input transform's
    // pieces, the deferred response's transform pieces (stagedResponseParts partitions), the
    // older partitions' products (in batches of partitions), the inverse transform's pieces.
    const float* stagedResponse = nullptr;
    size_t stagedResponseLength = 0;
    size_t stagedResponseParts = 0;
    size_t stagedPiece = 0;        // pieces of the input and response transforms done
    size_t stagedProductUnits = 0; // older partitions whose products are done
    size_t stagedInversePiece = 0; // pieces of the inverse transform done
    bool stagedInputSilent = false;
    bool stagedOutputSilent = false; // no partition contributed: the inverse transform is skipped

    const float* inputRe (size_t segment) const noexcept
    {
        if (view == nullptr)
            return inputData + 2 * stride * segment;
        return view->segmentOwn[segment] ? view->ownPool.data() + 2 * stride * view->segmentPool[segment]
                                         : view->history->ownInput + 2 * stride * segment;
    }
    const float* inputIm (size_t segment) const noexcept { return inputRe (segment) + stride; }
    float* ownInputRe (size_t segment) noexcept
    {
        return history != nullptr ? ownPool.data() + 2 * stride * segmentPool[segment]
                                  : ownInput + 2 * stride * segment;
    }
    float* ownInputIm (size_t segment) noexcept { return ownInputRe (segment) + stride; }
    const float* responseRe (size_t partition) const noexcept { return responseData + 2 * stride * partition; }
    const float* responseIm (size_t partition) const noexcept { return responseRe (partition) + stride; }
    float* ownRe (size_t partition) noexcept { return responseSpectra.data() + 2 * stride * partition; }
    float* ownIm (size_t partition) noexcept { return ownRe (partition) + stride; }

    float* fftBuffer() noexcept { return scratch->fftBuffer.data(); }
    bool allocate (size_t blockSize, size_t partitions, bool ownResponse, const UniformConvolver* owner,
                   ConvolverScratch* sharedScratch, float* historyStorage);
    size_t olderPartitions() const noexcept;
    bool fits (const ResponseSpectra& spectra) const noexcept;
    void transformInput();
    bool takeOwnSegment (bool silent);
    size_t nextBlockSegment() const noexcept;
    void completeCurrentInput();
    void transformResponsePartition (const float* ir, size_t irLen, size_t partition);
    void takeWaitingResponse();
    bool accumulateOlderPartitions (size_t first, size_t end, size_t binBegin, size_t binEnd);
    bool readerInStep() const noexcept;
    void formOlderSums();
    void inverseTransformStep (size_t piece);
    void advanceTransforms (size_t unitsDone);
    void advanceProducts (size_t unitsDone);
    size_t stagedUnitsDone() const noexcept;
    void combinePartitionZero();
    void emitStep (float* output, size_t pos, size_t n);
    /** A block has ended: the ring moves on to the next one's segment. */
    void nextSegment() noexcept
    {
        current = (current > 0) ? (current - 1) : (capacity - 1);
        blockDiffers = false;
    }
};

} // namespace fftconvolver
