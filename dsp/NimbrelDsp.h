#pragma once

#include "BaseDsp.h"
#include "Biquad.h"
#include "ParameterTable.h"
#include "PartitionModel.h"
#include "PlateTailStore.h"
#include "ir/ImpulseResponses.h"
#include "LateOutputRing.h"
#include "MultiStageConvolver.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace QVT
{
/** The plate reverb engine.

    Signal path per block: the input summed to mono and high-passed (bass cut), convolved with a
    plate tail (once, for both channels) and then per channel with the channel's early
    reflections (both orders give the same sound: the responses come from the shared store),
    equalised, pre-delayed, mixed with the dry input and crossfaded against it by the power
    switch; the louder output channel drives a smoothed meter.

    Every slot's tail output takes the same early reflections, so the slots are summed first and
    reflected once. Only the slot fading in is weighted, after its reflections; its share is
    corrected by reflecting its own output too while it fades in: g·E∗y = E∗y − (1 − g)·E∗y.

    The damper selects one of ten tails. Tails are switched through a ring of ten convolution
    slots, so the old reverberation rings out while the new one fades in, and a change from the
    host is applied only after about a second without further changes.

    Preparation allocates everything; processing allocates nothing, locks nothing and works in
    place. */
class NimbrelDsp : public BaseDsp
{
public:
    NimbrelDsp();
    ~NimbrelDsp() override;

    /** Preparing thread; allocates. Rebuilds only when the rate, block size or channel counts
        changed; otherwise keeps the reverberation and only resets smoothing, filters and delay. */
    void prepareToPlay (double sampleRate, int blockSize, int numInputChannels, int numOutputChannels) override;
    void releaseResources() override {}
    /** Audio thread; index is a Parameters::Index. Allocates nothing. */
    void parameterChanged (int index, float value) override;
    /** Audio thread: the values up to the next block are restored ones. While the convolvers
        have had only silence they hold from the next sample, the damper loaded in place; while
        reverberation sounds the damper switches without waiting, the rest glides. */
    void valuesRestored() override { restoring = true; }
    /** Audio thread, in place; allocates nothing. */
    void processFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    void processBypassedFloat (int, const float* const*, float* const*) override {}
    void processBypassedDouble (int, const double* const*, double* const*) override {}
    /** Message thread; the smoothed output level (linear, unlimited), 0 while power is off. */
    double getMeterValue (int index) override;
    /** Longest tail at the prepared rate plus the early reflections and the longest pre-delay. */
    double getTailLengthSeconds() const override;
    /** Benchmarks and tests: how every convolver places its late stage's work in time. */
    void setConvolutionSchedule (fftconvolver::MultiStageConvolver::Schedule s)
    {
        lateHistory.setSchedule (s);
        for (auto& c : tailConvolvers)
            c.setSchedule (s);
        for (auto& c : earlyReflections)
            c.setSchedule (s);
        for (auto& c : fadeInCorrection)
            c.setSchedule (s);
    }

    /** The tail convolvers' partition layout for a rate and block size: the one with the fewest
        operations for the longest tail (PartitionModel) among those whose late partitions are at
        most 8192 samples long, or 16384 for blocks above 2048 (8192 would leave the late work too
        few steps to spread over). The slots' spectra for the windows where their input differs,
        the fronts' input histories and the shared output rings all grow with the partition, so
        a longer one would save few operations for much memory per instance. Any thread. */
    static fftconvolver::PartitionModel::Layout tailLayoutFor (double sampleRate, int blockSize);

    /** Tests: the slot that sounds the selected tail; it changes when a damper switch happens. */
    int getCurrentSlot() const noexcept { return currentSlot; }

    /** Tests: the high-pass the bass cut has set on the convolvers' input. */
    const Biquad& getBassCutFilter() const noexcept { return bassCutFilter; }

    /** Tests: the stored tails this engine reads (null before a usable preparation). */
    const PlateTails* getPlateTails() const noexcept { return plateTails.get(); }

    static constexpr int numSlots = 10;
    /** One stored tail per damper position. */
    static constexpr int numTails = IR::numTails;
    static_assert (numTails == Parameters::describe (Parameters::damper).numChoices,
                   "the damper needs one choice per stored tail (dsp/ir/PlateResponses.txt)");

private:
    //==============================================================================
    // Preparation
    /** False when the convolvers could not be set up; the engine then stays unprepared. */
    [[nodiscard]] bool rebuild (double newSampleRate, int newBlockSize, int inputs, int outputs);
    void setBassCut (float value);
    void resetRunningState();

    //==============================================================================
    // Processing
    template <typename Sample>
    void process (int numSamples, const Sample* const* inputs, Sample* const* outputs);
    template <typename Sample>
    void processBlock (int numSamples, int offset, const Sample* const* inputs, Sample* const* outputs);
    template <typename Sample>
    void copyDry (const Sample* const* inputs, size_t offset, size_t numSamples);
    void feedConvolutionInput (size_t numSamples, int numOutputs);
    size_t smoothControls (size_t numSamples);
    void readPlateReverb (size_t channel, size_t numSamples, double* reverb);
    template <typename Sample, int channels>
    void renderOutput (size_t numSamples, size_t offset, size_t delaySteadyFrom, Sample* const* outputs);
    void meterSilence (size_t numSamples);
    void setDelay (float value);

    //==============================================================================
    // Damper slots
    void setDamper (float value);
    void loadPendingTail();
    void restartSlot (int slot);
    void processConvolver (size_t numSamples, size_t blockLength, int channels);
    void processEarly (const std::array<bool, numSlots>& sounding, int channels, size_t blockLength);
    bool currentFadesIn() const noexcept { return outputFadePosition[0] < sampleRate; }
    /** A replaced slot's input from `position` on; out may be input. */
    void fadeInput (double position, const float* input, float* out, size_t numSamples) const noexcept;
    /** Counts a host change's wait down by a block's samples; switches the damper when it ends. */
    void advanceDamperWait (int numSamples);
    void loadInPlace (int tail);
    bool valuesHoldAtOnce() const noexcept { return inPreparation || (restoring && silentSlots); }
    float inputFadeGain (double position) const noexcept;
    double outputFadeGain (double position) const noexcept;

    //==============================================================================
    // Controls, at the parameters' defaults until the first change
    static bool isOn (float powerValue) noexcept { return powerValue > 0.5f; }
    std::atomic<bool> powerOn{isOn (Parameters::describe (Parameters::power).defaultValue)};
    float damperSelection = Parameters::describe (Parameters::damper).defaultValue;
    float bassCutValue = Parameters::describe (Parameters::bassCut).defaultValue;
    float delayValue = Parameters::describe (Parameters::delay).defaultValue;
    float mixValue = Parameters::describe (Parameters::mix).defaultValue;
    double smoothingCoefficient = 1.0;
    double powerGain = powerOn ? 1.0 : 0.0, powerTarget = powerGain;
    double preDelay = 0.0, preDelayTarget = 0.0; // samples; set from delayValue when prepared
    double mix = mixValue, mixTarget = mixValue;

    //==============================================================================
    // Signal path
    bool prepared = false;
    bool monoToStereo = false;
    int capacity = 0; // samples per block that the work buffers hold
    std::array<std::vector<double>, 2> dryCopies;
    std::array<std::vector<double>, 2> reverbSignals; // per channel: the slots' sum, before the wet filters
    // The smoothed controls at each sample of the block.
    std::vector<double> smoothedPower, smoothedDelay, smoothedMix;
    std::vector<float> convolutionInput;
    std::array<std::vector<float>, numSlots> tailOutputs; // per slot, mono; the current one's with its late stage
    std::vector<float> tailSum;                           // of the slots sounding: the early reflections' input
    std::array<std::vector<float>, 2> reflectedOutputs;   // per channel: every slot at full level
    std::array<std::vector<float>, 2> correctionOutputs;  // per channel: the slot fading in, reflected
    fftconvolver::ConvolverScratch convolverScratch;      // shared by the convolvers, which run one after another
    // The late stage's input spectra of the convolution input, computed once per block and read by
    // every slot; a slot keeps late spectra of its own only for windows where its input differs
    // (the window it was made current in, the windows of its fade when replaced).
    fftconvolver::MultiStageConvolver lateHistory;
    // The late stages' outputs, summed where they are heard: the current slot's, which its tail
    // output includes, and every other slot's, which the history hears (sharedLateOutput). A
    // replaced slot's late output joins the others'.
    fftconvolver::LateOutputRing currentLate, otherLate;
    std::vector<float> sharedLateOutput;
    fftconvolver::SampleBuffer slotHistories; // every slot's early-stage input history, in one allocation
    std::array<fftconvolver::MultiStageConvolver, numSlots> tailConvolvers; // one per slot, for both channels
    // Per channel, after the slots' tails; the right channel's reads the left's input history.
    // The correction pair takes the slot fading in alone and starts afresh with each new one.
    std::array<fftconvolver::MultiStageConvolver, 2> earlyReflections, fadeInCorrection;
    size_t headBlockSize = 0, tailBlockSize = 0, frontBlocks = 0;

    std::shared_ptr<const PlateTails> plateTails; // released only while preparing or destroyed
    size_t longestTail = 0;

    // The pre-delay line, per channel: the longest pre-delay and the sample after it.
    std::array<std::vector<double>, 2> preDelayRings;
    int preDelayWrite = 0; // where the next sample goes, in both rings
    Biquad bassCutFilter;
    Biquad::TransposedState bassCutState;
    std::array<Biquad, 3> wetSections;
    std::array<std::array<Biquad::TransposedState, 3>, 2> wetStates;
    Biquad meterFilter;
    Biquad::DirectState meterState;
    std::atomic<double> meterValue{0.0};
    std::array<double, 2> channelWetGains{1.0, 1.0};
    double rateGain = 1.0;

    //==============================================================================
    // Switching state
    bool inPreparation = false; // until the next block: damper changes switch at once
    bool restoring = false;     // until the next block: values come from a restore or a program
    bool silentSlots = false;   // the convolvers have had only silence since they were built
    bool applyNow = false;      // the wait is over: the next setDamper switches
    bool pendingUpdate = false; // the current slot's tail is loaded at the next block's start
    int currentSlot = 0;
    int damperInUse = 0;
    int waitRemaining = 0;                     // samples until a host change is applied; 0 when none waits
    int fadingActive = 0;                      // positive while any slot still has remaining time
    std::array<int, numSlots> remainingTime{}; // samples a replaced slot still sounds
    std::array<size_t, numSlots> slotTailLength{};
    std::array<bool, numSlots> slotInStep{};          // its convolvers have run every block since their restart
    std::array<double, numSlots> inputFadePosition{}; // samples; drives a replaced slot's fade-out
    std::array<double, 2> outputFadePosition{};       // samples; drives the current slot's fade-in
    std::vector<float> fadedInput;                    // scratch of the fading slots

    // A slot's input for its late stage, made from the shared input where it differs: whole while
    // current, faded once replaced.
    struct SlotInput final : fftconvolver::InputGain
    {
        const NimbrelDsp* engine = nullptr;
        int slot = 0;
        void apply (float* samples, size_t count, size_t after) const noexcept override;
    };
    std::array<SlotInput, numSlots> slotInputs;

    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<bool>::is_always_lock_free);
};

} // namespace QVT
