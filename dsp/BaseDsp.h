#pragma once

namespace QVT
{
/** The audio engine that a processor owns and drives. One engine per plug-in instance.

    Calling order: prepareToPlay on the preparing thread; per block, parameterChanged for each
    changed parameter in index order, then processFloat or processDouble, on the audio thread,
    with inputs and outputs pointing at the same channel memory. getMeterValue runs on the
    message thread, concurrently with processing.
*/
class BaseDsp
{
public:
    BaseDsp() = default;
    virtual ~BaseDsp() = default;

    BaseDsp (const BaseDsp&) = delete;
    BaseDsp& operator= (const BaseDsp&) = delete;

    /** Preparing thread; may allocate. */
    virtual void prepareToPlay (double sampleRate, int blockSize, int numInputChannels, int numOutputChannels) = 0;
    /** Part of the interface; the processor does not forward its own release to it. */
    virtual void releaseResources() = 0;
    /** Audio thread; value is the parameter's raw value (choice index, or 0..1). */
    virtual void parameterChanged (int index, float value) = 0;
    /** Audio thread, before the parameterChanged calls of a block: those values come from a
        restored state or a program, one decision to be heard at once, not a gesture to follow. */
    virtual void valuesRestored() {}
    /** Audio thread, in place; allocates nothing. */
    virtual void processFloat (int numSamples, const float* const* inputs, float* const* outputs) = 0;
    /** Audio thread, in place; allocates nothing. */
    virtual void processDouble (int numSamples, const double* const* inputs, double* const* outputs) = 0;
    /** Audio thread; only called while the engine reports a latency. */
    virtual void processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs) = 0;
    virtual void processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs) = 0;
    /** Message thread; lock-free read of a value the audio thread publishes. */
    virtual double getMeterValue (int index) = 0;
    /** For meters registered with the host; none are. */
    virtual double getHostMeterValue (int /*index*/) { return 0.0; }
    /** Longest reverberation the engine can produce after its input stops, in seconds. */
    virtual double getTailLengthSeconds() const { return 0.0; }

    int getLatency() const noexcept { return latency; }

protected:
    int latency = 0;       // samples reported to the host; the reverb never changes it from 0
    int blockSize = 0;     // maximum samples per block of the last preparation
    double sampleRate = 0; // Hz, of the last preparation
    int numInputChannels = 0;
    int numOutputChannels = 0;
};

} // namespace QVT
