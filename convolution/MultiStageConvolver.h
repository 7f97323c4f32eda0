#pragma once

#include "UniformConvolver.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace fftconvolver
{
class LateWorkQueue;
class LateOutputRing;

/** What a convolver reading a late history gives as input, as the history's input times gains
    that its caller knows (MultiStageConvolver::shapeInputFrom). */
class InputGain
{
public:
    /** Multiplies `count` samples of the history's input, the last of them given `after` samples
        before the end of the process call under way, by the convolver's gains there. */
    virtual void apply (float* samples, size_t count, size_t after) const noexcept = 0;

protected:
    ~InputGain() = default;
};

/** A response transformed for multi-stage convolvers of head size H and tail size T: its first
    2T samples in partitions of H, the rest in partitions of T (each stage at least one partition,
    zeros where the response does not reach). With a front block F (the highest of frontBlocks, as
    for MultiStageConvolver::init) the first 2T samples are instead transformed for the layout
    (H, F) with the remaining front blocks (`front`), and head stays empty. Immutable once built,
    so any number of convolvers of that layout may read it at once (useResponse). */
class MultiStageSpectra
{
public:
    /** H, T and the front blocks as for MultiStageConvolver::init. False when H or T is 0. Allocates. */
    bool build (size_t headBlockSize, size_t tailBlockSize, const float* ir, size_t irLen, size_t frontBlocks = 0);

    size_t length() const noexcept { return responseLength; }

    ResponseSpectra head, late;
    std::unique_ptr<MultiStageSpectra> front;

private:
    size_t responseLength = 0;
};

/** Zero-latency convolution with a long response in stages of growing partitions: samples
    [0, 2T) with partitions of H every call, the rest (the late stage) with partitions of T once
    per T samples, added with a delay equal to their offset, its work for one window spread over
    the following window.

    With front blocks (frontBlocks: powers of two between H and T, one bit each; F the highest)
    the first 2T samples are convolved by a multi-stage convolver (H, F) with the remaining front
    blocks instead of the head stage: with one front block the layout is H from 0, F from 2F and T
    from 2T, and each further one adds a stage. Partitions then grow with their offset, as the
    operation-count model asks for long responses at small blocks (PartitionModel::bestLayout). A
    convolver with a front keeps its input history for the first 2T samples itself, and no other
    convolver may read it (inputOwner). */
class MultiStageConvolver
{
public:
    /** How the late stage's work for one window is placed in time. */
    enum class Schedule
    {
        whole, // all of it in the step that completes the window
        spread // spread over the H-sized steps of the following window; identical output
    };

    MultiStageConvolver();
    MultiStageConvolver (const MultiStageConvolver&) = delete;
    MultiStageConvolver& operator= (const MultiStageConvolver&) = delete;
    ~MultiStageConvolver();

    /** The smaller block size becomes H, the larger T (each rounded up to a power of two).
        False when either is 0. Allocates. */
    bool init (size_t headBlockSize, size_t tailBlockSize, const float* ir, size_t irLen, size_t frontBlocks = 0);

    /** Builds the stages and their input histories for responses of up to maxLength samples,
        given later with useResponse; silent until then. False when either block size is 0.
        Allocates.

        With inputOwner (built by initHistory with the same arguments, false otherwise) the
        stages keep no input history of their own and read the owner's: the owner must be given
        the same input in the same calls of at most the head block size, each one just before
        this convolver's, and outlive it. Such a convolver keeps no copy of the input either.

        With sharedScratch the stages share their working memory with every convolver using it
        (see UniformConvolver::initHistory): all must run on one thread. With historyStorage
        (historyFloats floats, 64-byte aligned, outliving the convolver) the stages keep
        their input histories there; a convolver reading another's input ignores it. */
    bool initHistory (size_t headBlockSize, size_t tailBlockSize, size_t maxLength,
                      const MultiStageConvolver* inputOwner = nullptr, ConvolverScratch* sharedScratch = nullptr,
                      float* historyStorage = nullptr, size_t frontBlocks = 0);

    /** Like initHistory without inputOwner, but the late stage reads the input history of
        `lateHistory` (built by initLateHistory with the same sizes and length) wherever this
        convolver's input is the same, and keeps spectra of its own only for windows whose input
        differs (process's inputDiffers, and the window under way at restartInput): at most
        ceil(differingSamples / T) + 2 of them within one response length. lateHistory must be
        given the same input in the same calls just before this convolver, and outlive it. The
        late stage's history is not part of historyStorage (lateSharedHistoryFloats floats). A
        convolver built with initHistory may read this one's input (inputOwner). Allocates. */
    bool initSharedLate (size_t headBlockSize, size_t tailBlockSize, size_t maxLength, MultiStageConvolver& lateHistory,
                         size_t differingSamples, ConvolverScratch* sharedScratch = nullptr,
                         float* historyStorage = nullptr, size_t frontBlocks = 0);

    /** Builds only the late stage's input history of convolvers of this layout, for initSharedLate:
        process transforms the input and writes no output (output may be null). Allocates. */
    bool initLateHistory (size_t headBlockSize, size_t tailBlockSize, size_t maxLength,
                          ConvolverScratch* sharedScratch = nullptr);

    /** Floats of the input histories initHistory builds for these arguments. */
    static size_t historyFloats (size_t headBlockSize, size_t tailBlockSize, size_t maxLength) noexcept;
    /** Floats of the input histories initSharedLate keeps in historyStorage (a front keeps its
        own: none then). */
    static size_t lateSharedHistoryFloats (size_t headBlockSize, size_t tailBlockSize, size_t maxLength,
                                           size_t frontBlocks = 0) noexcept;

    /** The input before now becomes silence, and nothing still owed by it is added: the
        convolver continues as if fresh, in step with its late history (or input owner, restarted
        first). Allocates nothing. */
    void restartInput();

    /** Reads its response from spectra built for this layout from now on, without transforming,
        copying or allocating; as with deferUpdate, late work under way finishes with the old
        response. The spectra must stay valid while in use. False, changing nothing, when they
        were built for other block sizes or are longer than the convolver was built for. */
    bool useResponse (const MultiStageSpectra& spectra);

    /** Loads another response of at most the initial length, without allocating. Stages the new
        response does not reach are loaded from fallbackIr (at least as long as the initial
        response; zeros silence them). irLen 0 changes nothing. False, changing nothing, when the
        response is longer than the one init was given. */
    bool update (const float* ir, const float* fallbackIr, size_t irLen);

    /** Like update, with the same output, but under the spread schedule the late stage is not
        brought up to date at once: late work under way finishes with the old response, and the
        new response's late partitions are transformed as part of the next window's spread work.
        The caller keeps ir and fallbackIr valid and unchanged for the next 2·T samples processed
        (or until update, init or reset). */
    bool deferUpdate (const float* ir, const float* fallbackIr, size_t irLen);

    /** Convolves len samples; input and output must not overlap. With a shared late stage,
        inputDiffers tells that some of these samples differ from the late history's input.
        Allocates nothing. */
    void process (const float* input, float* output, size_t len, bool inputDiffers = false);

    /** The late stage adds its output to `ring` (sized for this T) instead of keeping buffers of
        its own. With `hears`, this convolver's output includes the ring's sum of every late stage
        adding to it, and it clears each window of the ring once heard: one reader per ring,
        given each block before the others. Those must run in step with it (a late history's
        readers, or the history itself). The first call frees the own buffers; later ones, which
        may come between any two blocks, allocate and free nothing and keep the late work under
        way, which then adds to the new ring. False, changing nothing, without a late stage or
        for a ring of another size. */
    bool setOutputRing (LateOutputRing& ring, bool hears);

    /** For a convolver built by initSharedLate: its input is its late history's times `gain`'s
        gains (and silence before a restart), so it keeps no copy of its window's input but makes
        it from the history's when it needs one, a window whose input differs; the history then
        keeps its last window and room to make one, which its readers share. `gain` must outlive
        the convolver, and no convolver may read its input (initHistory's inputOwner). False,
        changing nothing, for any other convolver. Allocates. */
    bool shapeInputFrom (const InputGain& gain);

    /** Frees everything and returns to the constructed state. */
    void reset();

    /** Selects the late-stage schedule; may be changed between process calls. */
    void setSchedule (Schedule newSchedule);

private:
    size_t headBlockSize = 0;
    size_t tailBlockSize = 0;
    size_t headLength = 0;
    size_t lateLength = 0;
    std::unique_ptr<MultiStageConvolver> front; // the first 2T samples, when built with a front block
    UniformConvolver headConvolver;
    UniformConvolver lateConvolver;
    SampleBuffer lateOutput;
    SampleBuffer latePrecalculated;
    SampleBuffer tailInput; // the window's input; none when reading another's input
    const MultiStageConvolver* inputOwner = nullptr;
    MultiStageConvolver* lateHistory = nullptr; // initSharedLate's
    const InputGain* inputGain = nullptr;       // shapeInputFrom's
    size_t silentBefore = 0;                    // samples of the window under way before a restart
    // A late history read by convolvers that keep no input: the window last completed, and one
    // made from it for a reader.
    SampleBuffer completedWindow, shapedWindow;
    bool historyOnly = false;   // initLateHistory
    bool windowDiffers = false; // the window under way differs from the late history's
    size_t tailInputFill = 0;
    size_t precalculatedPos = 0;
    LateOutputRing* outputRing = nullptr; // setOutputRing's
    bool hearsRing = false;
    size_t windowIndex = 0; // windows completed: numbers the ring's windows, in step with the reader
    bool hasLateStage = false;
    size_t initialLength = 0;

    Schedule schedule = Schedule::spread;
    bool latePending = false; // a window's late work has been started and is not finished
    size_t lateStep = 0;      // H-sized steps of the window done since it started

    // Convolvers reading one late history take turns at their late stages' work, and at that of
    // their fronts (LateWorkQueue): the history owns a queue per partition length, and their
    // windows start together.
    friend class LateWorkQueue;
    std::vector<std::unique_ptr<LateWorkQueue>> ownedQueues; // a late history's
    LateWorkQueue* workQueue = nullptr;                      // the queue this convolver's late work runs in
    bool enlisted = false;                                   // its window's block waits in the queue
    /** Completes the started window's late block (the queue's turn, or on its own). */
    void finishLateBlock();
    LateWorkQueue& queueFor (size_t blockSize);
    void joinWorkQueues (MultiStageConvolver& history);
    void restartAt (size_t fill, size_t window);
    void finishLateOutput();

    /** Starts the late stage on the window's input, which it reads at once. */
    void startLateWork (const float* input);
    /** Returns once the late stage's result for the last started window is complete. */
    void finishLateWork();
    void advanceLateWork();
    const float* windowInput (bool differed, size_t after) noexcept;
    bool layOut (size_t headSize, size_t tailSize, const float* ir, size_t irLen, const MultiStageConvolver* owner,
                 ConvolverScratch* sharedScratch, float* historyStorage, MultiStageConvolver* sharedLate = nullptr,
                 size_t differingSamples = 0, size_t frontSize = 0);
    void load (const float* ir, const float* fallbackIr, size_t irLen, bool deferLateStage);
};

} // namespace fftconvolver
