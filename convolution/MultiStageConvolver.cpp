#include "MultiStageConvolver.h"
#include "LateOutputRing.h"
#include "LateWorkQueue.h"
#include "PartitionModel.h"
#include "PowerOfTwo.h"

#include <algorithm>
#include <cstring>

namespace fftconvolver
{
MultiStageConvolver::MultiStageConvolver() = default;

MultiStageConvolver::~MultiStageConvolver()
{
    reset();
}

void MultiStageConvolver::reset()
{
    headBlockSize = 0;
    tailBlockSize = 0;
    headLength = 0;
    lateLength = 0;
    initialLength = 0;
    front.reset();
    headConvolver.reset();
    lateConvolver.reset();
    lateOutput.clear();
    latePrecalculated.clear();
    tailInput.clear();
    inputOwner = nullptr;
    lateHistory = nullptr;
    historyOnly = false;
    windowDiffers = false;
    tailInputFill = 0;
    precalculatedPos = 0;
    hasLateStage = false;
    latePending = false;
    lateStep = 0;
    workQueue = nullptr;
    enlisted = false;
    ownedQueues.clear();
    outputRing = nullptr;
    hearsRing = false;
    windowIndex = 0;
    inputGain = nullptr;
    silentBefore = 0;
    completedWindow.clear();
    shapedWindow.clear();
}

bool MultiStageConvolver::shapeInputFrom (const InputGain& gain)
{
    if (lateHistory == nullptr || !hasLateStage)
        return false;
    inputGain = &gain;
    tailInput.clear();
    lateHistory->completedWindow.resize (tailBlockSize);
    lateHistory->shapedWindow.resize (tailBlockSize);
    return true;
}

bool MultiStageConvolver::setOutputRing (LateOutputRing& ring, bool hears)
{
    if (!hasLateStage || ring.blockSize() != tailBlockSize)
        return false;
    if (outputRing == nullptr)
    {
        finishLateWork();
        lateOutput.clear();
        latePrecalculated.clear();
        if (!historyOnly)
            lateConvolver.keepNoOverlap();
    }
    outputRing = &ring;
    hearsRing = hears;
    return true;
}

bool MultiStageConvolver::init (size_t headSize, size_t tailSize, const float* ir, size_t irLen, size_t frontSize)
{
    return layOut (headSize, tailSize, ir, irLen, nullptr, nullptr, nullptr, nullptr, 0, frontSize);
}

namespace
{
size_t frontBlockFor (size_t h, size_t t, size_t frontBlocks)
{
    return PartitionModel::frontBlockOf (frontBlocks, h, t);
}
} // namespace

bool MultiStageConvolver::initHistory (size_t headSize, size_t tailSize, size_t maxLength,
                                       const MultiStageConvolver* owner, ConvolverScratch* sharedScratch,
                                       float* historyStorage, size_t frontBlocks)
{
    if (owner != nullptr && (owner->inputGain != nullptr || owner->initialLength != maxLength ||
                             owner->headBlockSize != nextPowerOfTwo (std::min (headSize, tailSize)) ||
                             owner->tailBlockSize != nextPowerOfTwo (std::max (headSize, tailSize))))
        return false;
    return layOut (headSize, tailSize, nullptr, maxLength, owner, sharedScratch,
                   owner == nullptr ? historyStorage : nullptr, nullptr, 0, frontBlocks);
}

bool MultiStageConvolver::initSharedLate (size_t headSize, size_t tailSize, size_t maxLength, MultiStageConvolver& late,
                                          size_t differingSamples, ConvolverScratch* sharedScratch,
                                          float* historyStorage, size_t frontSize)
{
    if (!late.historyOnly || late.initialLength != maxLength ||
        late.headBlockSize != nextPowerOfTwo (std::min (headSize, tailSize)) ||
        late.tailBlockSize != nextPowerOfTwo (std::max (headSize, tailSize)))
        return false;
    return layOut (headSize, tailSize, nullptr, maxLength, nullptr, sharedScratch, historyStorage, &late,
                   differingSamples, frontSize);
}

bool MultiStageConvolver::initLateHistory (size_t headSize, size_t tailSize, size_t maxLength,
                                           ConvolverScratch* sharedScratch)
{
    reset();
    if (headSize == 0 || tailSize == 0)
        return false;
    headBlockSize = nextPowerOfTwo (std::min (headSize, tailSize));
    tailBlockSize = nextPowerOfTwo (std::max (headSize, tailSize));
    initialLength = maxLength;
    historyOnly = true;
    const size_t t = tailBlockSize;
    if (maxLength > 2 * t)
    {
        lateLength = maxLength - 2 * t;
        lateConvolver.initInputHistory (t, lateLength, sharedScratch);
        hasLateStage = true;
        tailInput.resize (t);
        // Its input transform takes the first turn of each window, before its readers need it.
        joinWorkQueues (*this);
    }
    return true;
}

size_t MultiStageConvolver::lateSharedHistoryFloats (size_t headSize, size_t tailSize, size_t maxLength,
                                                     size_t frontSize) noexcept
{
    if (headSize == 0 || tailSize == 0 || maxLength == 0)
        return 0;
    const size_t h = nextPowerOfTwo (std::min (headSize, tailSize));
    const size_t t = nextPowerOfTwo (std::max (headSize, tailSize));
    if (frontBlockFor (h, t, frontSize) > 0)
        return 0;
    return UniformConvolver::historyFloats (h, std::min (2 * t, maxLength));
}

// The early stages' histories (what a convolver sharing the late one keeps) plus the late stage's.
size_t MultiStageConvolver::historyFloats (size_t headSize, size_t tailSize, size_t maxLength) noexcept
{
    size_t floats = lateSharedHistoryFloats (headSize, tailSize, maxLength);
    if (floats == 0)
        return 0;
    const size_t t = nextPowerOfTwo (std::max (headSize, tailSize));
    if (maxLength > 2 * t)
        floats += UniformConvolver::historyFloats (t, maxLength - 2 * t);
    return floats;
}

// Without a response (ir null) every stage gets only its input history, sized for irLen, or
// reads the owner's.
bool MultiStageConvolver::layOut (size_t headSize, size_t tailSize, const float* ir, size_t irLen,
                                  const MultiStageConvolver* owner, ConvolverScratch* sharedScratch,
                                  float* historyStorage, MultiStageConvolver* sharedLate, size_t differingSamples,
                                  size_t frontSize)
{
    reset();
    if (headSize == 0 || tailSize == 0)
        return false;
    if (headSize > tailSize)
        std::swap (headSize, tailSize);
    if (irLen == 0)
        return true;

    headBlockSize = nextPowerOfTwo (headSize);
    tailBlockSize = nextPowerOfTwo (tailSize);
    initialLength = irLen;
    const size_t t = tailBlockSize;
    const size_t f = frontBlockFor (headBlockSize, t, frontSize);
    // A front keeps an input history of its own, which no other convolver reads.
    if (f > 0 && owner != nullptr)
        return false;
    auto initStage = [ir, sharedScratch, &historyStorage] (UniformConvolver& stage, size_t blockSize, size_t offset,
                                                           size_t length, const UniformConvolver* ownerStage)
    {
        if (ir != nullptr)
        {
            stage.init (blockSize, ir + offset, length);
            return;
        }
        stage.initHistory (blockSize, length, ownerStage, sharedScratch, historyStorage);
        if (historyStorage != nullptr)
            historyStorage += UniformConvolver::historyFloats (blockSize, length);
    };

    headLength = std::min (2 * t, irLen);
    if (f > 0)
    {
        front = std::make_unique<MultiStageConvolver>();
        const size_t inner = frontSize & (f - 1);
        const bool built =
            ir != nullptr ? front->init (headBlockSize, f, ir, headLength, inner)
                          : front->initHistory (headBlockSize, f, headLength, nullptr, sharedScratch, nullptr, inner);
        if (!built)
            return false;
    }
    else
    {
        initStage (headConvolver, headBlockSize, 0, headLength, owner != nullptr ? &owner->headConvolver : nullptr);
        headConvolver.shareTransformState(); // the head stage runs whole transforms only
    }

    if (irLen > 2 * t)
    {
        lateLength = irLen - 2 * t;
        if (sharedLate != nullptr)
            lateConvolver.initView (t, lateLength, sharedLate->lateConvolver, (differingSamples + t - 1) / t + 2,
                                    sharedScratch);
        else
            initStage (lateConvolver, t, 2 * t, lateLength, owner != nullptr ? &owner->lateConvolver : nullptr);
        lateOutput.resize (t);
        latePrecalculated.resize (t);
        hasLateStage = true;
    }

    // Convolvers reading one late history take turns at the work of each partition length.
    if (sharedLate != nullptr)
        joinWorkQueues (*sharedLate);

    // A convolver reading another's input history reads none of its input samples.
    inputOwner = owner;
    lateHistory = sharedLate;
    if (owner == nullptr && hasLateStage)
        tailInput.resize (t);

    tailInputFill = 0;
    precalculatedPos = 0;
    return true;
}

bool MultiStageConvolver::useResponse (const MultiStageSpectra& spectra)
{
    if ((front == nullptr && spectra.head.blockSize() != headBlockSize) ||
        (front != nullptr) != (spectra.front != nullptr) || spectra.late.blockSize() != tailBlockSize ||
        spectra.length() > initialLength || spectra.length() == 0)
        return false;

    if (front != nullptr && !front->useResponse (*spectra.front))
        return false;
    if (front == nullptr)
        headConvolver.useResponse (spectra.head);
    if (hasLateStage && schedule == Schedule::whole)
        lateConvolver.useResponse (spectra.late);
    else if (hasLateStage)
        lateConvolver.deferResponse (spectra.late);
    return true;
}

bool MultiStageSpectra::build (size_t headSize, size_t tailSize, const float* ir, size_t irLen, size_t frontSize)
{
    if (headSize == 0 || tailSize == 0)
        return false;
    if (headSize > tailSize)
        std::swap (headSize, tailSize);
    const size_t h = nextPowerOfTwo (headSize), t = nextPowerOfTwo (tailSize);
    auto part = [&] (size_t offset, size_t length) { return offset < irLen ? std::min (length, irLen - offset) : 0; };
    if (const size_t f = frontBlockFor (h, t, frontSize); f > 0)
    {
        front = std::make_unique<MultiStageSpectra>();
        front->build (h, f, ir, part (0, 2 * t), frontSize & (f - 1));
    }
    else
    {
        front.reset();
        head.build (h, ir, part (0, 2 * t));
    }
    late.build (t, ir + std::min (2 * t, irLen), part (2 * t, irLen));
    responseLength = irLen;
    return true;
}

bool MultiStageConvolver::update (const float* ir, const float* fallbackIr, size_t irLen)
{
    if (irLen == 0)
        return true;
    // Every stage holds as many partitions as init's response needed, and no more.
    if (irLen > initialLength)
        return false;

    // Work already under way belongs to a window the old response was in force for.
    finishLateWork();
    load (ir, fallbackIr, irLen, false);
    return true;
}

/*  The late stage's next use of a response is the window that starts at the next boundary, so
    its partitions need not be transformed before then: the late convolver takes them on at the
    start of its next block and transforms them within that block's spread work. Until then the
    window under way keeps its own response, as update's wait would have it. */
bool MultiStageConvolver::deferUpdate (const float* ir, const float* fallbackIr, size_t irLen)
{
    if (schedule == Schedule::whole)
        return update (ir, fallbackIr, irLen);
    if (irLen == 0)
        return true;
    if (irLen > initialLength)
        return false;

    load (ir, fallbackIr, irLen, true);
    return true;
}

void MultiStageConvolver::load (const float* ir, const float* fallbackIr, size_t irLen, bool deferLateStage)
{
    const size_t t = tailBlockSize;
    headLength = std::min (2 * t, irLen);
    if (front != nullptr)
    {
        if (deferLateStage)
            front->deferUpdate (ir, fallbackIr, headLength);
        else
            front->update (ir, fallbackIr, headLength);
    }
    else
    {
        headConvolver.update (ir, headLength);
    }

    const float* late = nullptr;
    if (irLen > 2 * t)
    {
        lateLength = irLen - 2 * t;
        late = ir + 2 * t;
    }
    else if (hasLateStage)
    {
        late = fallbackIr + 2 * t;
    }
    if (late != nullptr && deferLateStage)
        lateConvolver.deferUpdate (late, lateLength);
    else if (late != nullptr)
        lateConvolver.update (late, lateLength);
}

// The window's input: its own, or, for a convolver reading another's input history, its
// owner's, which its stages never read but take as their input argument; for one shaping its
// input from the late history's, made from the history's window where it differs (elsewhere
// the late stage reads the history's spectrum and not the samples).
const float* MultiStageConvolver::windowInput (bool differed, size_t after) noexcept
{
    if (inputOwner != nullptr)
        return inputOwner->tailInput.data();
    if (inputGain == nullptr)
        return tailInput.data();
    const float* window = lateHistory->completedWindow.data();
    if (!differed)
        return window;
    float* shaped = lateHistory->shapedWindow.data();
    const size_t t = tailBlockSize;
    std::fill_n (shaped, silentBefore, 0.0f);
    std::copy (window + silentBefore, window + t, shaped + silentBefore);
    inputGain->apply (shaped, t, after);
    return shaped;
}

void MultiStageConvolver::restartInput()
{
    const MultiStageConvolver* leader = inputOwner != nullptr ? inputOwner : lateHistory;
    if (leader != nullptr)
        restartAt (leader->tailInputFill, leader->windowIndex);
    else
        restartAt (tailInputFill, windowIndex);
}

// A front keeps the phase of its windows in step with its convolver's, so that the fronts of
// convolvers in step start their windows together too.
void MultiStageConvolver::restartAt (size_t fill, size_t window)
{
    tailInputFill = fill;
    precalculatedPos = fill;
    windowIndex = window;
    tailInput.setZero();
    silentBefore = fill;
    windowDiffers = lateHistory != nullptr && fill > 0;
    if (workQueue != nullptr)
        workQueue->withdraw (*this);
    headConvolver.restartInput (fill);
    lateConvolver.restartInput (0);
    lateOutput.setZero();
    latePrecalculated.setZero();
    if (hearsRing)
        outputRing->clear();
    latePending = false;
    lateStep = 0;
    if (front != nullptr)
        front->restartAt (fill % front->tailBlockSize, front->windowIndex);
}

LateWorkQueue& MultiStageConvolver::queueFor (size_t blockSize)
{
    for (auto& queue : ownedQueues)
        if (queue->blockSize() == blockSize)
            return *queue;
    ownedQueues.push_back (std::make_unique<LateWorkQueue> (blockSize));
    return *ownedQueues.back();
}

void MultiStageConvolver::joinWorkQueues (MultiStageConvolver& history)
{
    if (hasLateStage)
    {
        workQueue = &history.queueFor (tailBlockSize);
        workQueue->reserveMember();
        lateConvolver.joinWorkQueue (workQueue->sum(), workQueue->transformState());
    }
    if (front != nullptr)
        front->joinWorkQueues (history);
}

void MultiStageConvolver::process (const float* input, float* output, size_t len, bool inputDiffers)
{
    windowDiffers = windowDiffers || inputDiffers;
    if (front != nullptr)
        front->process (input, output, len);
    else if (!historyOnly)
        headConvolver.process (input, output, len);
    else if (output != nullptr)
        std::fill (output, output + len, 0.0f); // a history's output is only the ring it hears
    if (!hasLateStage)
        return;

    const size_t h = headBlockSize;
    const size_t t = tailBlockSize;
    size_t processed = 0;
    while (processed < len)
    {
        const size_t n = std::min (len - processed, h - (tailInputFill % h));
        float* out = output != nullptr ? output + processed : nullptr;

        if (latePrecalculated.size() > 0)
            Sum (out, out, latePrecalculated.data() + precalculatedPos, n);
        else if (hearsRing && out != nullptr)
            Sum (out, out, outputRing->window (windowIndex) + precalculatedPos, n);
        precalculatedPos += n;

        if (inputOwner == nullptr && inputGain == nullptr)
            std::memcpy (tailInput.data() + tailInputFill, input + processed, n * sizeof (float));
        tailInputFill += n;

        if (hasLateStage && tailInputFill == t)
        {
            // The window heard is over: its buffer takes the sums of later windows.
            if (hearsRing)
                std::fill_n (outputRing->window (windowIndex), t, 0.0f);
            finishLateWork();
            lateOutput.swap (latePrecalculated);
            ++windowIndex;
            const bool differed = windowDiffers;
            if (differed)
                lateConvolver.markInputDiffers();
            windowDiffers = inputDiffers && processed + n < len;
            startLateWork (windowInput (differed, len - processed - n));
            silentBefore = 0;
            if (completedWindow.size() > 0)
                tailInput.swap (completedWindow);
        }
        else if ((latePending || enlisted) && tailInputFill % h == 0)
        {
            advanceLateWork();
        }

        if (tailInputFill == t)
        {
            tailInputFill = 0;
            precalculatedPos = 0;
        }
        processed += n;
    }
}

void MultiStageConvolver::setSchedule (Schedule newSchedule)
{
    if (newSchedule == Schedule::whole)
        finishLateWork();
    schedule = newSchedule;
    if (front != nullptr)
        front->setSchedule (newSchedule);
}

void MultiStageConvolver::startLateWork (const float* input)
{
    if (schedule == Schedule::whole)
    {
        // The staged calls give process's floats, and views and input histories take no others.
        lateConvolver.beginBlock (input);
        if (workQueue != nullptr)
            lateConvolver.startTurn();
        finishLateOutput();
        return;
    }
    lateConvolver.beginBlock (input);
    latePending = true;
    lateStep = 0;
    if (workQueue != nullptr)
        workQueue->enlist (*this);
}

void MultiStageConvolver::finishLateWork()
{
    if (latePending && enlisted)
        workQueue->completeAll();
    if (latePending)
        finishLateBlock();
}

void MultiStageConvolver::finishLateBlock()
{
    finishLateOutput();
    latePending = false;
    enlisted = false;
}

/*  A window's result is heard in the window after next, and what it leaves for the one after
    that. Whenever it finishes (at the end of the window whose input it takes, under the whole
    schedule, or during the next window), `windowIndex` has already counted that next window. */
void MultiStageConvolver::finishLateOutput()
{
    if (outputRing != nullptr && !historyOnly)
        lateConvolver.finishBlockAdding (outputRing->window (windowIndex + 1), outputRing->window (windowIndex + 2));
    else
        lateConvolver.finishBlock (lateOutput.data());
}

/*  One H-sized step of the window that follows the one being convolved. The window has
    K = T / H steps and its last one must find the result complete, so the work (transform
    pieces and partition products) is spread evenly over the K − 1 steps before it, in turns
    every few steps. A window that also transforms a newly loaded response has many times the
    usual work and uses every step. The order of all arithmetic is that of a whole block, so the
    output does not depend on the schedule. */
void MultiStageConvolver::advanceLateWork()
{
    const size_t steps = tailBlockSize / headBlockSize - 1;
    ++lateStep;
    if (enlisted)
    {
        workQueue->advance (lateStep, steps);
        return;
    }
    if (lateStep >= steps)
    {
        finishLateWork();
        return;
    }
    const size_t stride = lateConvolver.blockTransformsResponse()
                              ? 1
                              : (steps + LateWorkQueue::turnsPerWindow - 1) / LateWorkQueue::turnsPerWindow;
    if (lateStep % stride != 0)
        return;
    const size_t total = lateConvolver.blockWork();
    lateConvolver.advanceBlock ((total * lateStep + steps - 1) / steps);
}

} // namespace fftconvolver
