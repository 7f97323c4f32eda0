#include "NimbrelDsp.h"

#include "FilterDesign.h"
#include "PartitionModel.h"
#include "PowerOfTwo.h"
#include "ScopedFlushDenormals.h"
#include "ir/ImpulseResponses.h"

#include <algorithm>
#include <cmath>

namespace QVT
{
namespace
{
// The input enters the wet path, and the mix leaves it, with this gain (+0.21 dB each).
constexpr double levelTrim = 1.024911;
// Level of each tail sample in the reverb sum, set for the stored responses' peaks.
constexpr float tailGain = 0.014f;
// +14.5 dB, so that the meter's scale reads a typical mix near its top.
constexpr double meterGain = 5.308844442309884;

// Makes up for the level differences of the responses between host rates.
double rateGainFor (double rate)
{
    if (rate < 48000.0)
        return 1.0;
    if (rate < 88200.0)
        return 0.6894455931709226;
    if (rate < 96000.0)
        return 0.24266100950824154;
    if (rate < 176400.0)
        return 0.1798870915128788;
    if (rate < 192000.0)
        return 0.06237348354824192;
    return 0.04786300923226385;
}

// Samples without a damper change after which a change from the host is applied.
int switchWaitFor (double rate)
{
    if (rate <= 50000.0)
        return 49152;
    if (rate <= 100000.0)
        return 98304;
    return 196608;
}

// Damper selections name a tail by truncation; anything outside 0..9 takes the nearest end.
int tailIndexFor (float selection)
{
    if (!(selection >= 0.0f))
        return 0;
    if (selection >= float (NimbrelDsp::numTails - 1))
        return NimbrelDsp::numTails - 1;
    return (int)selection;
}

float clampUnit (float value)
{
    return std::clamp (value, 0.0f, 1.0f);
}
} // namespace

NimbrelDsp::NimbrelDsp() : preDelayLine (std::make_unique<DSP::CircularBuffer>()) {}

NimbrelDsp::~NimbrelDsp() = default;

//==============================================================================
void NimbrelDsp::prepareToPlay (double newSampleRate, int newBlockSize, int inputs, int outputs)
{
    inPreparation = true;

    newBlockSize = std::max (newBlockSize, 0);
    inputs = std::max (inputs, 0);
    outputs = std::max (outputs, 0);

    // Rates below 1 Hz (or not a number) leave nothing to design filters or size lines for;
    // the engine then passes audio through untouched until a usable preparation.
    if (!(newSampleRate >= 1.0 && std::isfinite (newSampleRate)))
    {
        prepared = false;
        sampleRate = newSampleRate;
        blockSize = newBlockSize;
        numInputChannels = inputs;
        numOutputChannels = outputs;
        meterValue = 0.0;
        return;
    }

    if (!prepared || newSampleRate != sampleRate || newBlockSize != blockSize || inputs != numInputChannels ||
        outputs != numOutputChannels)
    {
        if (!rebuild (newSampleRate, newBlockSize, inputs, outputs))
        {
            // Without its convolvers the engine passes audio through untouched, as for an
            // unusable rate, until a preparation succeeds.
            prepared = false;
            meterValue = 0.0;
            return;
        }
    }

    resetRunningState();
}

bool NimbrelDsp::rebuild (double newSampleRate, int newBlockSize, int inputs, int outputs)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    numInputChannels = inputs;
    numOutputChannels = outputs;
    capacity = std::max (newBlockSize, 1);

    monoToStereo = inputs == 1 && outputs == 2;
    smoothingCoefficient = 1.0 - std::exp (-1.0 / (0.05 * sampleRate));

    // The longest pre-delay, and the sample after it that the interpolation reads.
    const int preDelayRoom = (int)(Parameters::delayMilliseconds (1.0f) * sampleRate / 1000.0) + 2;
    auto* line = preDelayLine->realloc (std::min (std::max (inputs, outputs), 2), preDelayRoom);
    preDelayLine.release(); // now owned by its successor as the predecessor
    preDelayLine.reset (line);

    wetSections = {FilterDesign::wetLowShelfCut (sampleRate), FilterDesign::wetPeakDip (sampleRate),
                   FilterDesign::wetHighShelf (sampleRate)};
    meterFilter = FilterDesign::meterLowPass (sampleRate);
    channelWetGains = {1.0, 1.0};

    rateGain = rateGainFor (sampleRate);

    for (auto& v : tailOutputs)
        v.assign ((size_t)capacity, 0.0f);
    for (auto& v : channelOutputs)
        v.assign ((size_t)capacity, 0.0f);
    convolutionInput.assign ((size_t)capacity, 0.0f);
    currentConvolver = {0, 1};

    headBlockSize = fftconvolver::nextPowerOfTwo ((size_t)newBlockSize);
    const auto layout = tailLayoutFor (sampleRate, newBlockSize);
    tailBlockSize = layout.lateBlock;
    frontBlocks = layout.frontBlocks;

    remainingTime.fill (0);
    inputFadePosition.fill (1.0);
    outputFadePosition.fill (sampleRate);

    // The responses come from the store, shared with every engine at this rate and layout. The
    // late stage's input history is kept once for all slots; each slot keeps the short early
    // stages' history of its one tail convolver, whose output both channels' early reflections
    // take, so a switch only points it elsewhere.
    plateTails = PlateTailStore::get (sampleRate, headBlockSize, tailBlockSize, frontBlocks);
    longestTail = plateTails->longest;

    for (auto& c : earlyConvolvers)
        c.reset();
    for (auto& c : tailConvolvers)
        c.reset();
    lateHistory.reset();
    convolverScratch.clear();
    const size_t longestResponse = plateTails->longest;
    if (!lateHistory.initLateHistory (headBlockSize, tailBlockSize, longestResponse, &convolverScratch))
        return false;
    slotInStep.fill (true);
    const size_t history = fftconvolver::MultiStageConvolver::lateSharedHistoryFloats (headBlockSize, tailBlockSize,
                                                                                       longestResponse, frontBlocks);
    slotHistories.resizeUnzeroed (numSlots * history); // never read before written
    // A replaced slot's input differs from the shared one while it fades (a second), give or take
    // the blocks around its start and end.
    const auto differing = (size_t)sampleRate + 2 * (size_t)capacity;
    for (size_t k = 0; k < (size_t)numSlots; ++k)
    {
        auto& left = earlyConvolvers[2 * k];
        auto& right = earlyConvolvers[2 * k + 1];
        const size_t earlyBlock = plateTails->earlyBlockSize, earlyLength = plateTails->earlyLength;
        if (!tailConvolvers[k].initSharedLate (headBlockSize, tailBlockSize, longestResponse, lateHistory, differing,
                                               &convolverScratch, slotHistories.data() + k * history, frontBlocks) ||
            !left.initHistory (headBlockSize, earlyBlock, earlyLength, nullptr, &convolverScratch) ||
            !right.initHistory (headBlockSize, earlyBlock, earlyLength, &left, &convolverScratch) ||
            !left.useResponse (plateTails->early[0]) || !right.useResponse (plateTails->early[1]))
            return false;
    }

    for (auto& v : dryCopies)
        v.assign ((size_t)capacity, 0.0);
    fadedInput.assign ((size_t)capacity, 0.0f);

    // One channel keeps unit gain, the other is attenuated by the stored number of dB.
    const float attenuation = std::pow (10.0f, -gainCorrect[1] / 20.0f);
    if (gainCorrect[0] == 0.0f)
        channelWetGains = {1.0, (double)attenuation};
    else
        channelWetGains = {(double)attenuation, 1.0};

    // The controls keep their values; those that depend on the rate are designed anew.
    prepared = true;
    setBassCut (bassCutValue);
    setDelay (delayValue);

    // Slot 0 gets the selected tail at full level: its convolvers are empty, so there is nothing
    // to fade from. A change that was still waiting is carried out by this.
    currentSlot = 0;
    damperInUse = tailIndexFor (damperSelection);
    slotTailLength[0] = plateTails->lengths[(size_t)damperInUse];
    loadPendingTail();
    fadingActive = 0;
    waitRemaining = 0;
    applyNow = false;
    silentSlots = true;
    return true;
}

fftconvolver::PartitionModel::Layout NimbrelDsp::tailLayoutFor (double rate, int block)
{
    // The longest stored tail, converted to the rate.
    const auto longestStored = IR::tail (48000, numTails - 1).length;
    const auto longest = (size_t)std::ceil ((double)longestStored * rate / 48000.0);
    const size_t head = fftconvolver::nextPowerOfTwo ((size_t)std::max (block, 0));
    const size_t maxLateBlock = std::clamp<size_t> (16 * head, 8192, 16384);
    return fftconvolver::PartitionModel::bestLayout (head, longest, maxLateBlock);
}

void NimbrelDsp::setBassCut (float value)
{
    if (sampleRate > 0.0)
        bassCutFilter = FilterDesign::bassCut (990.0 * (double)value + 10.0, sampleRate);
}

void NimbrelDsp::resetRunningState()
{
    powerGain = powerTarget;
    preDelay = preDelayTarget;
    mix = mixTarget;
    preDelayLine->clear();
    meterValue = 0.0;
    bassCutState = {};
    for (auto& states : wetStates)
        states = {};
    meterState = {};
}

//==============================================================================
void NimbrelDsp::parameterChanged (int index, float value)
{
    // A value that is not a number would stay in the filters and smoothers for good.
    if (!std::isfinite (value))
        return;

    // Values that arrive before the first block after a preparation (the host's resend), and
    // restored ones before any reverberation has sounded, hold from the first sample; smoothing
    // is for changes while playing.
    const bool atOnce = valuesHoldAtOnce();

    switch (index)
    {
        case Parameters::power:
            powerOn = isOn (value);
            powerTarget = isOn (value) ? 1.0 : 0.0;
            if (atOnce)
                powerGain = powerTarget;
            break;
        case Parameters::bassCut:
            value = clampUnit (value);
            setBassCut (value);
            bassCutValue = value;
            break;
        case Parameters::damper:
            setDamper (value);
            break;
        case Parameters::delay:
            setDelay (clampUnit (value));
            if (atOnce)
                preDelay = preDelayTarget;
            break;
        case Parameters::mix:
            mixValue = clampUnit (value);
            mixTarget = mixValue;
            if (atOnce)
                mix = mixTarget;
            break;
        default:
            break;
    }
}

void NimbrelDsp::setDelay (float value)
{
    delayValue = value;
    preDelayTarget = Parameters::delayMilliseconds (value) * sampleRate / 1000.0;
}

double NimbrelDsp::getMeterValue (int index)
{
    return index == 0 && powerOn ? meterValue.load (std::memory_order_relaxed) : 0.0;
}

double NimbrelDsp::getTailLengthSeconds() const
{
    if (prepared)
        return (double)longestTail / sampleRate + 0.1 + 0.5;

    const auto longestStored = IR::tail (48000, numTails - 1);
    return (double)longestStored.length / 48000.0 + 0.1 + 0.5;
}

//==============================================================================
void NimbrelDsp::processFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    process (numSamples, inputs, outputs);
}

void NimbrelDsp::processDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    process (numSamples, inputs, outputs);
}

template <typename Sample>
void NimbrelDsp::process (int numSamples, const Sample* const* inputs, Sample* const* outputs)
{
    if (!prepared)
        return;

    ScopedFlushDenormals flushDenormals;

    if (numSamples <= 0)
    {
        processBlock (0, 0, inputs, outputs);
        return;
    }

    // Some hosts send more than they announced; the work buffers hold `capacity` samples, so a
    // block is processed in pieces of that size, as the host's own smaller blocks would be. A
    // damper change that waits is applied exactly when its wait ends, whatever the block sizes:
    // the piece in which it ends is processed in two.
    for (int offset = 0; offset < numSamples; offset += capacity)
    {
        const int piece = std::min (capacity, numSamples - offset);
        if (waitRemaining > 0 && waitRemaining < piece)
        {
            const int first = waitRemaining;
            processBlock (first, offset, inputs, outputs);
            processBlock (piece - first, offset + first, inputs, outputs);
        }
        else
        {
            processBlock (piece, offset, inputs, outputs);
        }
    }
}

template <typename Sample>
void NimbrelDsp::processBlock (int n, int offset, const Sample* const* inputs, Sample* const* outputs)
{
    inPreparation = false;
    restoring = false;

    const int numOutputs = numOutputChannels;
    const int numReverbChannels = std::min (numOutputs, 2);

    // Missing input channels read as silence.
    const Sample* in[2] = {nullptr, nullptr};
    if (monoToStereo)
        in[0] = in[1] = inputs[0];
    else
        for (int ch = 0; ch < std::min (numInputChannels, 2); ++ch)
            in[ch] = inputs[ch];

    if (pendingUpdate)
        loadPendingTail();

    if (n == 0)
    {
        processConvolver (0, 0, numReverbChannels);
        advanceDelayCounter (0);
        return;
    }

    const auto length = (size_t)n;

    // Input stage: keep the dry samples, feed the bass-cut mono sum to the convolvers. A sample
    // that is not finite would poison the filters and convolvers for good, so the wet path
    // takes it as silence while the dry path keeps it.
    if (numOutputs > 0)
    {
        const double share = 1.0 / numReverbChannels;
        for (size_t i = 0; i < length; ++i)
        {
            const double x0 = in[0] != nullptr ? (double)in[0][(size_t)offset + i] : 0.0;
            const double x1 = in[1] != nullptr ? (double)in[1][(size_t)offset + i] : 0.0;
            dryCopies[0][i] = x0;
            dryCopies[1][i] = x1;

            double mono = (std::isfinite (x0) ? x0 : 0.0) * share;
            if (numOutputs != 1)
                mono += (std::isfinite (x1) ? x1 : 0.0) * share;

            auto u = (float)(mono * levelTrim);
            if (!std::isfinite (u))
                u = 0.0f;
            convolutionInput[i] = (float)bassCutFilter.processTransposed (u, bassCutState);
        }
        if (silentSlots)
            silentSlots = std::all_of (convolutionInput.begin(), convolutionInput.begin() + n,
                                       [] (float x) { return x == 0.0f; });
    }
    else
    {
        std::fill (convolutionInput.begin(), convolutionInput.begin() + n, 0.0f);
    }

    processConvolver (length, length, numReverbChannels);

    // Output stage.
    for (size_t i = 0; i < length; ++i)
    {
        powerGain += (powerTarget - powerGain) * smoothingCoefficient;
        preDelay += (preDelayTarget - preDelay) * smoothingCoefficient;
        mix += (mixTarget - mix) * smoothingCoefficient;

        double wet[2] = {0.0, 0.0};
        const auto delaySamples = (int)preDelay;
        const double fraction = preDelay - delaySamples;

        for (int ch = 0; ch < numReverbChannels; ++ch)
        {
            double w = processPlateReverb (i, (size_t)ch);
            for (size_t s = 0; s < wetSections.size(); ++s)
                w = wetSections[s].processTransposed (w, wetStates[(size_t)ch][s]);

            // Linear interpolation between the two samples around the smoothed delay.
            preDelayLine->write (ch, w);
            const double a = preDelayLine->read (ch, delaySamples);
            const double b = preDelayLine->read (ch, delaySamples + 1);
            wet[ch] = (a + (b - a) * fraction) * channelWetGains[(size_t)ch] * rateGain;
        }

        double candidate = 0.0;
        for (int ch = 0; ch < numReverbChannels; ++ch)
        {
            const double dry = dryCopies[(size_t)ch][i];
            const bool finite = std::isfinite (dry);
            const double m = (finite ? dry : 0.0) * levelTrim;
            const double mixed = ((wet[ch] - m) * mix + m) * levelTrim;

            outputs[ch][(size_t)offset + i] = (Sample)(finite ? dry + (mixed - dry) * powerGain : dry);

            const double channelCandidate = mixed * meterGain;
            if (ch == 0 || std::abs (channelCandidate) >= std::abs (candidate))
                candidate = channelCandidate;
        }

        double x = std::abs (candidate);
        if (!std::isfinite (x))
            x = 0.0;
        meterValue.store (meterFilter.processDirect (x, meterState, 0.0, 1.0), std::memory_order_relaxed);
    }

    advanceDelayCounter (n);
}

//==============================================================================
void NimbrelDsp::setDamper (float value)
{
    damperSelection = value;

    // A change from the host during playback waits until the damper has rested for a while:
    // the wait gathers the turns of a knob. A restore is one decision and switches at once.
    if (!inPreparation && !restoring && !applyNow)
    {
        waitRemaining = switchWaitFor (sampleRate);
        return;
    }
    if (!prepared)
        return;

    // Before the first block after a preparation, or on a restore: a value equal to the tail in
    // use changes nothing, and convolvers that have had only silence take the tail in place.
    const int selected = tailIndexFor (damperSelection);
    if ((inPreparation || restoring) && (selected == damperInUse || silentSlots))
    {
        if (silentSlots)
            loadInPlace (selected);
        applyNow = false;
        waitRemaining = 0;
        return;
    }

    const int previousSlot = currentSlot;
    const int slot = (previousSlot + 1) % numSlots;
    currentSlot = slot;

    damperInUse = selected;
    const size_t length = plateTails->lengths[(size_t)damperInUse];
    slotTailLength[(size_t)slot] = length;

    // The new slot is heard from 0.1 s on and at full level one second later; the old slot takes
    // full input for 0.12 s more, then fades it out over a second and rings out.
    const int tenth = (int)(sampleRate * 0.1);
    outputFadePosition.fill (-tenth);
    inputFadePosition[(size_t)previousSlot] = -1.2 * tenth;

    const auto oldSlot = (size_t)previousSlot;
    const double longer = (double)std::max (slotTailLength[oldSlot], length);
    remainingTime[oldSlot] = (int)(longer + sampleRate + 1.2 * tenth);

    currentConvolver = {2 * slot, 2 * slot + 1};
    restartSlot (slot);
    pendingUpdate = true;
    if (inPreparation)
        loadPendingTail();

    applyNow = false;
    fadingActive = 1;
    // This switch used the stored selection, so a change still waiting has been carried out.
    waitRemaining = 0;
}

void NimbrelDsp::loadInPlace (int tail)
{
    // Every slot has had only silence: nothing sounds that could fade, so the selected tail is
    // heard at full level from the next sample, as after a preparation.
    remainingTime.fill (0);
    fadingActive = 0;
    outputFadePosition.fill (sampleRate);
    if (tail == damperInUse && !pendingUpdate)
        return;
    damperInUse = tail;
    slotTailLength[(size_t)currentSlot] = plateTails->lengths[(size_t)tail];
    loadPendingTail();
}

// A slot made current hears the input from now on only: whatever it held from an earlier turn
// is dropped, and its convolvers continue in step with the shared history.
void NimbrelDsp::restartSlot (int slot)
{
    tailConvolvers[(size_t)slot].restartInput();
    earlyConvolvers[2 * (size_t)slot].restartInput();
    earlyConvolvers[2 * (size_t)slot + 1].restartInput();
    slotInStep[(size_t)slot] = true;
}

void NimbrelDsp::loadPendingTail()
{
    // The stored spectra live as long as this engine holds the set: until its next preparation.
    tailConvolvers[(size_t)currentSlot].useResponse (plateTails->spectra[(size_t)damperInUse]);
    pendingUpdate = false;
}

void NimbrelDsp::advanceDelayCounter (int numSamples)
{
    // The wait counts samples, so blocks of any size end it at the same time; process() ends a
    // block where the wait ends. An empty block carries no time.
    if (waitRemaining <= 0 || numSamples <= 0)
        return;

    waitRemaining -= numSamples;
    if (waitRemaining <= 0)
    {
        applyNow = true;
        setDamper (damperSelection);
        waitRemaining = 0;
    }
}

float NimbrelDsp::inputFadeGain (double position) const noexcept
{
    const auto x = (float)(position / sampleRate);
    if (x < 0.0f)
        return 1.0f;
    if (x <= 1.0f)
        return 1.0f - x;
    return 0.0f;
}

double NimbrelDsp::outputFadeGain (double position) const noexcept
{
    return std::clamp (position / sampleRate, 0.0, 1.0);
}

void NimbrelDsp::processConvolver (size_t numSamples, size_t blockLength, int channels)
{
    const float* input = convolutionInput.data();

    // The slots' convolvers follow the shared history block by block: one that has missed a
    // block (it rang out) starts afresh, before the history moves on, when it is heard again,
    // whatever path made it heard.
    if (channels > 0 && !slotInStep[(size_t)currentSlot])
        restartSlot (currentSlot);
    for (int k = 0; k < numSlots && fadingActive > 0; ++k)
        if (remainingTime[(size_t)k] > 0 && !slotInStep[(size_t)k])
            restartSlot (k);
    lateHistory.process (input, nullptr, blockLength);
    std::array<bool, numSlots> processed{};

    if (fadingActive > 0)
    {
        fadingActive = 0;
        for (int k = 0; k < numSlots; ++k)
        {
            const auto slot = (size_t)k;
            const auto left = 2 * slot, right = 2 * slot + 1;
            const int remaining = remainingTime[slot];

            // A slot that has rung out is silent; its last block is not heard again.
            if (remaining <= 0)
            {
                if (!outputCleared[slot])
                {
                    std::fill (channelOutputs[left].begin(), channelOutputs[left].end(), 0.0f);
                    std::fill (channelOutputs[right].begin(), channelOutputs[right].end(), 0.0f);
                    outputCleared[slot] = true;
                }
                continue;
            }
            outputCleared[slot] = false;

            fadingActive += remaining;
            remainingTime[slot] = remaining - (int)numSamples;

            const bool isCurrent = k == currentSlot;
            // Once its fade has begun, the slot's input is no longer the shared one.
            const bool differs = !isCurrent && inputFadePosition[slot] + (double)numSamples > 0.0;
            if (numSamples > 0)
            {
                if (!isCurrent)
                    for (size_t j = 0; j < numSamples; ++j)
                        fadedInput[j] = inputFadeGain (inputFadePosition[slot] + (double)j) * input[j];
                inputFadePosition[slot] += (double)numSamples;
            }

            if (!isCurrent)
            {
                processed[slot] = true;
                tailConvolvers[slot].process (fadedInput.data(), tailOutputs[slot].data(), blockLength, differs);
                processEarly (k, channels, blockLength);
            }
        }
    }

    if (channels > 0)
    {
        const auto slot = (size_t)currentSlot;
        processed[slot] = true;
        tailConvolvers[slot].process (input, tailOutputs[slot].data(), blockLength);
        processEarly (currentSlot, channels, blockLength);
    }

    for (size_t k = 0; k < (size_t)numSlots; ++k)
        slotInStep[k] = slotInStep[k] && processed[k];
}

// The slot's tail output through each channel's early reflections; the right channel's
// convolver reads the input history of the left's, so it comes second.
void NimbrelDsp::processEarly (int slot, int channels, size_t blockLength)
{
    const auto k = (size_t)slot;
    for (size_t ch = 0; ch < (size_t)std::min (channels, 2); ++ch)
        earlyConvolvers[2 * k + ch].process (tailOutputs[k].data(), channelOutputs[2 * k + ch].data(), blockLength);
}

double NimbrelDsp::processPlateReverb (size_t sample, size_t channel)
{
    if (fadingActive <= 0)
        return (double)(channelOutputs[(size_t)currentConvolver[channel]][sample] * tailGain);

    double sum = 0.0;
    for (size_t k = 0; k < (size_t)numSlots; ++k)
    {
        const size_t c = 2 * k + channel;
        const float term = channelOutputs[c][sample] * tailGain;
        if ((int)c == currentConvolver[channel])
        {
            sum += (double)term * outputFadeGain (outputFadePosition[channel]);
            outputFadePosition[channel] += 1.0;
        }
        else
        {
            sum += (double)term;
        }
    }
    return sum;
}

} // namespace QVT
