#include "NimbrelDsp.h"

#include "ConvolutionKernels.h"
#include "FilterDesign.h"
#include "PartitionModel.h"
#include "PowerOfTwo.h"
#include "ScopedFlushDenormals.h"
#include "ir/ImpulseResponses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// The two reverb channels side by side: each lane takes exactly the operations of a double, so
// both channels cost one instruction where they cost two.
using Pair = double __attribute__ ((vector_size (16)));
using PairMask = long long __attribute__ ((vector_size (16)));

// Lanes holding a finite value: x - x is 0 for those and not a number for infinities and NaN.
PairMask finiteLanes (Pair x)
{
    return (x - x) == Pair{};
}

bool sameBits (double a, double b)
{
    uint64_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}

/*  One-pole smoothing, value += (target - value) * coefficient per sample, into out[0..n). A step
    that leaves the value as it was (to the bit) has found the fixed point: every later step would
    repeat it, so the rest of the block is that value. Returns the first sample of that rest (n
    when the value still moves). */
size_t smooth (double& value, double target, double coefficient, double* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const double next = value + (target - value) * coefficient;
        const bool settled = sameBits (next, value);
        value = next;
        out[i] = next;
        if (settled)
        {
            std::fill (out + i + 1, out + n, next);
            return i;
        }
    }
    return n;
}

/*  Samples through which the pre-delay's write index and its two taps (delay and delay + 1
    samples back) advance together without wrapping around the ring, from write index `write`;
    tapA and tapB are the taps' ring indices at the first of them. */
struct TapRun
{
    size_t length;
    int tapA, tapB;
};

TapRun tapRunAt (int write, int delay, size_t remaining, int size)
{
    if (write < delay)
        return {std::min (remaining, (size_t)(delay - write)), write - delay + size, write - delay - 1 + size};
    if (write == delay)
        return {1, 0, size - 1};
    return {std::min (remaining, (size_t)(size - write)), write - delay, write - delay - 1};
}
} // namespace

NimbrelDsp::NimbrelDsp() = default;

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
    // Two channels whatever the layout: the output stage runs both side by side. Assigning a new
    // ring frees the old one.
    for (auto& ring : preDelayRings)
        ring = std::vector<double> ((size_t)preDelayRoom);

    wetSections = {FilterDesign::wetLowShelfCut (sampleRate), FilterDesign::wetPeakDip (sampleRate),
                   FilterDesign::wetHighShelf (sampleRate)};
    meterFilter = FilterDesign::meterLowPass (sampleRate);
    channelWetGains = {1.0, 1.0};

    rateGain = rateGainFor (sampleRate);

    for (auto& v : tailOutputs)
        v.assign ((size_t)capacity, 0.0f);
    tailSum.assign ((size_t)capacity, 0.0f);
    sharedLateOutput.assign ((size_t)capacity, 0.0f);
    for (auto* pair : {&reflectedOutputs, &correctionOutputs})
        for (auto& v : *pair)
            v.assign ((size_t)capacity, 0.0f);
    convolutionInput.assign ((size_t)capacity, 0.0f);

    headBlockSize = fftconvolver::nextPowerOfTwo ((size_t)newBlockSize);
    const auto layout = tailLayoutFor (sampleRate, newBlockSize);
    tailBlockSize = layout.lateBlock;
    frontBlocks = layout.frontBlocks;

    remainingTime.fill (0);
    inputFadePosition.fill (1.0);
    outputFadePosition.fill (sampleRate);

    // The responses come from the store, shared with every engine at this rate and layout. The
    // late stage's input history is kept once for all slots; each slot keeps the short early
    // stages' history of its one tail convolver, so a switch only points it elsewhere. One pair
    // of early-reflection convolvers takes every slot's output, one more the slot fading in.
    plateTails = PlateTailStore::get (sampleRate, headBlockSize, tailBlockSize, frontBlocks);
    longestTail = plateTails->longest;

    for (auto* pair : {&earlyReflections, &fadeInCorrection})
        for (auto& c : *pair)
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
    currentLate.resize (tailBlockSize);
    otherLate.resize (tailBlockSize);
    const bool lateStage = lateHistory.setOutputRing (otherLate, true);
    for (size_t k = 0; k < (size_t)numSlots; ++k)
    {
        auto& c = tailConvolvers[k];
        if (!c.initSharedLate (headBlockSize, tailBlockSize, longestResponse, lateHistory, differing, &convolverScratch,
                               slotHistories.data() + k * history, frontBlocks))
            return false;
        slotInputs[k].engine = this;
        slotInputs[k].slot = (int)k;
        // Slot 0 is made current below.
        if (lateStage &&
            (!c.setOutputRing (k == 0 ? currentLate : otherLate, k == 0) || !c.shapeInputFrom (slotInputs[k])))
            return false;
    }
    for (auto* pair : {&earlyReflections, &fadeInCorrection})
    {
        auto& [left, right] = *pair;
        const size_t earlyBlock = plateTails->earlyBlockSize, earlyLength = plateTails->earlyLength;
        if (!left.initHistory (headBlockSize, earlyBlock, earlyLength, nullptr, &convolverScratch) ||
            !right.initHistory (headBlockSize, earlyBlock, earlyLength, &left, &convolverScratch) ||
            !left.useResponse (plateTails->early[0]) || !right.useResponse (plateTails->early[1]))
            return false;
    }

    for (auto& v : dryCopies)
        v.assign ((size_t)capacity, 0.0);
    for (auto& v : reverbSignals)
        v.assign ((size_t)capacity, 0.0);
    for (auto* v : {&smoothedPower, &smoothedDelay, &smoothedMix})
        v->assign ((size_t)capacity, 0.0);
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
    const size_t maxLateBlock = head <= 2048 ? 8192 : 16384;
    return fftconvolver::PartitionModel::bestLayout (head, longest, maxLateBlock);
}

void NimbrelDsp::setBassCut (float value)
{
    if (sampleRate > 0.0)
        bassCutFilter = FilterDesign::bassCut (Parameters::bassCutHertz ((double)value), sampleRate);
}

void NimbrelDsp::resetRunningState()
{
    powerGain = powerTarget;
    preDelay = preDelayTarget;
    mix = mixTarget;
    for (auto& ring : preDelayRings)
        std::fill (ring.begin(), ring.end(), 0.0);
    preDelayWrite = 0;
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

    switch ((Parameters::Index)index)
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
    const auto longestPreDelay = Parameters::describe (Parameters::delay).maximum / 1000.0;
    if (prepared)
        return (double)longestTail / sampleRate + 0.1 + longestPreDelay;

    const auto longestStored = IR::tail (48000, numTails - 1);
    return (double)longestStored.length / 48000.0 + 0.1 + longestPreDelay;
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

    if (pendingUpdate)
        loadPendingTail();

    if (n == 0)
    {
        processConvolver (0, 0, numReverbChannels);
        advanceDamperWait (0);
        return;
    }

    const auto length = (size_t)n;

    // Input stage: keep the dry samples, feed the bass-cut mono sum to the convolvers.
    if (numOutputs > 0)
    {
        copyDry (inputs, (size_t)offset, length);
        feedConvolutionInput (length, numOutputs);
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
    const size_t delaySteadyFrom = smoothControls (length);
    if (numReverbChannels > 0)
    {
        for (int ch = 0; ch < numReverbChannels; ++ch)
            readPlateReverb ((size_t)ch, length, reverbSignals[(size_t)ch].data());
        if (numReverbChannels == 2)
            renderOutput<Sample, 2> (length, (size_t)offset, delaySteadyFrom, outputs);
        else
            renderOutput<Sample, 1> (length, (size_t)offset, delaySteadyFrom, outputs);
    }
    else
    {
        meterSilence (length);
    }

    advanceDamperWait (n);
}

template <typename Sample>
void NimbrelDsp::copyDry (const Sample* const* inputs, size_t offset, size_t numSamples)
{
    // A mono input feeds both channels; missing input channels read as silence.
    const int numInputs = monoToStereo ? 1 : std::min (numInputChannels, 2);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        double* dry = dryCopies[ch].data();
        const Sample* in = monoToStereo ? inputs[0] : (int)ch < numInputs ? inputs[ch] : nullptr;
        if (in == nullptr)
            std::fill (dry, dry + numSamples, 0.0);
        else
            for (size_t i = 0; i < numSamples; ++i)
                dry[i] = (double)in[offset + i];
    }
}

// A sample that is not finite would poison the filters and convolvers for good, so the wet path
// takes it as silence while the dry path keeps it.
void NimbrelDsp::feedConvolutionInput (size_t numSamples, int numOutputs)
{
    const double share = 1.0 / std::min (numOutputs, 2);
    const bool bothChannels = numOutputs != 1;
    const double* dry0 = dryCopies[0].data();
    const double* dry1 = dryCopies[1].data();
    float* out = convolutionInput.data();
    // Locals, so that the filter's recurrence stays in registers.
    const Biquad filter = bassCutFilter;
    auto state = bassCutState;
    for (size_t i = 0; i < numSamples; ++i)
    {
        double mono = (std::isfinite (dry0[i]) ? dry0[i] : 0.0) * share;
        if (bothChannels)
            mono += (std::isfinite (dry1[i]) ? dry1[i] : 0.0) * share;

        auto u = (float)(mono * levelTrim);
        if (!std::isfinite (u))
            u = 0.0f;
        out[i] = (float)filter.processTransposed ((double)u, state);
    }
    bassCutState = state;
}

size_t NimbrelDsp::smoothControls (size_t numSamples)
{
    smooth (powerGain, powerTarget, smoothingCoefficient, smoothedPower.data(), numSamples);
    smooth (mix, mixTarget, smoothingCoefficient, smoothedMix.data(), numSamples);
    return smooth (preDelay, preDelayTarget, smoothingCoefficient, smoothedDelay.data(), numSamples);
}

/*  Per sample and for both channels at once: the wet filters, the pre-delay (linear interpolation
    between the two samples around the smoothed delay), the mix with the dry input, the power
    crossfade, and the meter fed by the louder channel. One loop, so that the filters' and the
    meter's recurrences overlap. With one channel, the second lane runs along unheard. While the
    delay holds, the ring is walked in runs that do not wrap. */
template <typename Sample, int channels>
void NimbrelDsp::renderOutput (size_t numSamples, size_t offset, size_t delaySteadyFrom, Sample* const* outputs)
{
    const double* reverb[2] = {reverbSignals[0].data(), reverbSignals[1].data()};
    const double* dry[2] = {dryCopies[0].data(), dryCopies[1].data()};
    const double* power = smoothedPower.data();
    const double* mixes = smoothedMix.data();
    Sample* out[2] = {outputs[0] + offset, channels > 1 ? outputs[1] + offset : nullptr};

    // Locals, so that every recurrence stays in registers.
    const std::array<Biquad, 3> sections = wetSections;
    std::array<Biquad::TransposedStateOf<Pair>, 3> states;
    for (size_t s = 0; s < states.size(); ++s)
        states[s] = {Pair{wetStates[0][s].s1, wetStates[1][s].s1}, Pair{wetStates[0][s].s2, wetStates[1][s].s2}};
    const Biquad meter = meterFilter;
    auto meterMemory = meterState;
    double level = 0.0;
    const Pair wetGains = {channelWetGains[0], channelWetGains[1]};
    const double wetRateGain = rateGain;

    double* ring[2] = {preDelayRings[0].data(), preDelayRings[1].data()};
    const auto ringSize = (int)preDelayRings[0].size();

    // Without pre-delay the nearer tap is the sample just written: taken from the register, the
    // filters' output need not wait for the store.
    auto renderSample = [&] (auto withoutDelay, size_t i, int write, int tapA, int tapB, double fraction)
    {
        Pair x = {reverb[0][i], reverb[1][i]};
        for (size_t s = 0; s < sections.size(); ++s)
            x = sections[s].processTransposed (x, states[s]);

        ring[0][write] = x[0];
        ring[1][write] = x[1];
        Pair a = x;
        if constexpr (!withoutDelay)
            a = Pair{ring[0][tapA], ring[1][tapA]};
        const Pair b = {ring[0][tapB], ring[1][tapB]};
        const Pair wet = (a + (b - a) * fraction) * wetGains * wetRateGain;

        const Pair d = {dry[0][i], dry[1][i]};
        const PairMask finite = finiteLanes (d);
        const Pair m = (finite ? d : Pair{}) * levelTrim;
        const Pair mixed = ((wet - m) * mixes[i] + m) * levelTrim;
        const Pair result = finite ? d + (mixed - d) * power[i] : d;

        out[0][i] = (Sample)result[0];
        if constexpr (channels > 1)
            out[1][i] = (Sample)result[1];

        const Pair candidates = mixed * meterGain;
        double candidate = candidates[0];
        if constexpr (channels > 1)
            if (std::abs (candidates[1]) >= std::abs (candidate))
                candidate = candidates[1];
        double louder = std::abs (candidate);
        if (!std::isfinite (louder))
            louder = 0.0;
        level = meter.processDirect (louder, meterMemory, 0.0, 1.0);
    };

    int write = preDelayWrite;
    for (size_t i = 0; i < numSamples;)
    {
        const auto delaySamples = (int)smoothedDelay[i];
        const double fraction = smoothedDelay[i] - delaySamples;
        const size_t steady = i >= delaySteadyFrom ? numSamples - i : 1;
        const auto run = tapRunAt (write, delaySamples, steady, ringSize);
        if (delaySamples == 0)
            for (size_t j = 0; j < run.length; ++j)
                renderSample (std::true_type{}, i + j, write + (int)j, run.tapA + (int)j, run.tapB + (int)j, fraction);
        else
            for (size_t j = 0; j < run.length; ++j)
                renderSample (std::false_type{}, i + j, write + (int)j, run.tapA + (int)j, run.tapB + (int)j, fraction);
        i += run.length;
        write += (int)run.length;
        if (write == ringSize)
            write = 0;
    }

    preDelayWrite = write;
    for (size_t s = 0; s < states.size(); ++s)
        for (size_t ch = 0; ch < 2; ++ch)
            wetStates[ch][s] = {states[s].s1[ch], states[s].s2[ch]};
    meterState = meterMemory;
    // The meter's reader, on the message thread, sees one value per block.
    meterValue.store (level, std::memory_order_relaxed);
}

// Without output channels the meter still hears the block, as silence.
void NimbrelDsp::meterSilence (size_t numSamples)
{
    double level = 0.0;
    for (size_t i = 0; i < numSamples; ++i)
        level = meterFilter.processDirect (0.0, meterState, 0.0, 1.0);
    meterValue.store (level, std::memory_order_relaxed);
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

    // The replaced slot's late output, and what it still owes, joins the other slots'.
    otherLate.add (currentLate);
    tailConvolvers[(size_t)previousSlot].setOutputRing (otherLate, false);
    tailConvolvers[(size_t)slot].setOutputRing (currentLate, true);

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
// is dropped, and its convolvers continue in step with the shared history. What it already gave
// the summed outputs (the early reflections' input, the other slots' late output) plays out.
void NimbrelDsp::restartSlot (int slot)
{
    tailConvolvers[(size_t)slot].restartInput();
    if (slot == currentSlot)
        for (auto& c : fadeInCorrection)
            c.restartInput();
    slotInStep[(size_t)slot] = true;
}

void NimbrelDsp::loadPendingTail()
{
    // The stored spectra live as long as this engine holds the set: until its next preparation.
    tailConvolvers[(size_t)currentSlot].useResponse (plateTails->spectra[(size_t)damperInUse]);
    pendingUpdate = false;
}

void NimbrelDsp::advanceDamperWait (int numSamples)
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
    // What the replaced slots' late stages have summed is read only while one sounds.
    lateHistory.process (input, fadingActive > 0 ? sharedLateOutput.data() : nullptr, blockLength);
    std::array<bool, numSlots> processed{};

    if (fadingActive > 0)
    {
        fadingActive = 0;
        for (int k = 0; k < numSlots; ++k)
        {
            const auto slot = (size_t)k;
            const int remaining = remainingTime[slot];

            // A slot that has rung out is silent; its last block is not heard again.
            if (remaining <= 0)
                continue;

            fadingActive += remaining;
            remainingTime[slot] = remaining - (int)numSamples;

            const bool isCurrent = k == currentSlot;
            // Once its fade has begun, the slot's input is no longer the shared one.
            const bool differs = !isCurrent && inputFadePosition[slot] + (double)numSamples > 0.0;
            if (numSamples > 0)
            {
                if (!isCurrent)
                    fadeInput (inputFadePosition[slot], input, fadedInput.data(), numSamples);
                inputFadePosition[slot] += (double)numSamples;
            }

            if (!isCurrent)
            {
                processed[slot] = true;
                tailConvolvers[slot].process (fadedInput.data(), tailOutputs[slot].data(), blockLength, differs);
            }
        }
    }

    if (channels > 0)
    {
        const auto slot = (size_t)currentSlot;
        processed[slot] = true;
        tailConvolvers[slot].process (input, tailOutputs[slot].data(), blockLength);
    }
    processEarly (processed, channels, blockLength);

    for (size_t k = 0; k < (size_t)numSlots; ++k)
        slotInStep[k] = slotInStep[k] && processed[k];
}

// The position of the samples' last one is `after` samples before the one the slot's fade has
// reached, which has counted the block under way.
void NimbrelDsp::SlotInput::apply (float* samples, size_t count, size_t after) const noexcept
{
    if (slot == engine->currentSlot)
        return;
    const double first = engine->inputFadePosition[(size_t)slot] - (double)(after + count);
    engine->fadeInput (first, samples, samples, count);
}

// A replaced slot's input: whole before its fade (the gain is exactly 1), the product with 0
// after it (kept, for inputs that are not finite), and faded sample by sample in between.
void NimbrelDsp::fadeInput (double position, const float* input, float* out, size_t numSamples) const noexcept
{
    if (position + (double)(numSamples - 1) < 0.0)
    {
        if (out != input)
            std::copy (input, input + numSamples, out);
        return;
    }
    if (inputFadeGain (position) == 0.0f)
    {
        for (size_t j = 0; j < numSamples; ++j)
            out[j] = 0.0f * input[j];
        return;
    }
    for (size_t j = 0; j < numSamples; ++j)
        out[j] = inputFadeGain (position + (double)j) * input[j];
}

// The other slots' late outputs and the sounding slots' tail outputs, summed in slot order,
// through each channel's early reflections (once every other slot has rung out, the current
// slot's alone); the right channel's convolver reads the input history of the left's, so it comes
// second. While the current slot fades in, its output is reflected alone too.
void NimbrelDsp::processEarly (const std::array<bool, numSlots>& sounding, int channels, size_t blockLength)
{
    const auto reflected = (size_t)std::min (channels, 2);
    const float* current = tailOutputs[(size_t)currentSlot].data();
    const float* input = current;
    if (fadingActive > 0)
    {
        std::copy (sharedLateOutput.begin(), sharedLateOutput.begin() + (long)blockLength, tailSum.begin());
        for (size_t k = 0; k < (size_t)numSlots; ++k)
            if (sounding[k])
                fftconvolver::Sum (tailSum.data(), tailSum.data(), tailOutputs[k].data(), blockLength);
        input = tailSum.data();
    }
    for (size_t ch = 0; ch < reflected; ++ch)
        earlyReflections[ch].process (input, reflectedOutputs[ch].data(), blockLength);
    if (fadingActive > 0 && currentFadesIn())
        for (size_t ch = 0; ch < reflected; ++ch)
            fadeInCorrection[ch].process (current, correctionOutputs[ch].data(), blockLength);
}

/*  The channel's reverb: every sounding slot at full level, less the part of the current slot's
    that its fade-in still holds back. */
void NimbrelDsp::readPlateReverb (size_t channel, size_t numSamples, double* reverb)
{
    const float* x = reflectedOutputs[channel].data();
    for (size_t i = 0; i < numSamples; ++i)
        reverb[i] = (double)(x[i] * tailGain);
    if (fadingActive <= 0)
        return;

    // Once faded in, the position only has to stay past the fade.
    double& position = outputFadePosition[channel];
    if (position >= sampleRate)
    {
        position += (double)numSamples;
        return;
    }
    const float* c = correctionOutputs[channel].data();
    for (size_t i = 0; i < numSamples; ++i)
    {
        reverb[i] -= (double)(c[i] * tailGain) * (1.0 - outputFadeGain (position));
        position += 1.0;
    }
}

} // namespace QVT
