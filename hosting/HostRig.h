#pragma once

#include "BaseProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace QVT
{
/** Drives the plug-in exactly as a host does, without a host: creation through
    createPluginFilter(), bus layout, preparation, parameter changes through the parameter objects,
    state blocks, and audio processed in place in blocks of at most the prepared size.

    The command-line renderer, the tests and the benchmarks all go through this one loop, so the
    sound a person renders is the sound the tests check.

        QVT::HostRig rig (QVT::HostRig::Layout::monoToStereo);
        rig.setParameterText (Parameters::describe (Parameters::mix).id, "50%");
        rig.prepare (48000.0, 512);
        rig.process (buffer); // buffer has rig.getNumChannels() channels

    Everything runs on the calling thread, which acts as both the host's preparing thread and its
    audio thread.
*/
class HostRig
{
public:
    enum class Layout
    {
        monoToMono,
        monoToStereo,
        stereoToStereo
    };

    /** Creates the processor as a plug-in client does and gives it the layout. */
    explicit HostRig (Layout layout = Layout::stereoToStereo);
    ~HostRig();

    /** Layout for a file's channel count: 1 gives mono-to-stereo, 2 stereo-to-stereo. */
    static Layout layoutForInputChannels (int numInputChannels) noexcept;

    /** Prepares the processor (allocates); call again to change rate or block size. */
    void prepare (double sampleRate, int maximumBlockSize, bool doublePrecision = false);

    /** Processes the whole buffer in place, in consecutive blocks of at most the prepared size.
        The buffer holds getNumChannels() channels; for a mono input only channel 0 is read.
        Allocates nothing. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** Sets a parameter by index to a normalised value (0..1), as a host's automation does. */
    void setParameter (int index, float normalisedValue);
    /** Sets a parameter from text in its own units ("109 Hz", "12.5", "On", "10"), through the
        parameter's own text conversion. Numbers outside the parameter's displayed range, text
        that is not a number and unknown choices are refused.
        Returns an empty string on success, otherwise a one-line reason. */
    [[nodiscard]] juce::String setParameterText (const juce::String& parameterId, const juce::String& text);
    /** The parameter's current value as its text ("16.60%"). */
    juce::String getParameterText (int index) const;
    /** The parameter's current normalised value. */
    float getParameter (int index) const;
    int getParameterIndex (const juce::String& parameterId) const;

    /** Applies the factory program with this name (any case) as one program change, at once.
        Returns an empty string on success, otherwise a one-line reason naming the programs. */
    [[nodiscard]] juce::String selectProgram (const juce::String& name);

    /** Loads a state block through setStateInformation after checking that it is one of this
        product's blocks. Returns an empty string on success, otherwise a one-line reason. */
    [[nodiscard]] juce::String loadState (const void* data, size_t sizeInBytes);
    [[nodiscard]] juce::String loadStateFile (const juce::File& file);
    /** The processor's state block, as a host stores it. */
    juce::MemoryBlock saveState();

    /** The output meter (linear, unlimited), as the editor reads it. */
    double getMeter() const;

    int getNumInputChannels() const;
    int getNumOutputChannels() const;
    /** Channels of the buffers passed to process(): the larger of inputs and outputs. */
    int getNumChannels() const;
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    BaseProcessor& getProcessor() noexcept { return *processor; }

private:
    template <typename Sample>
    void processInBlocks (juce::AudioBuffer<Sample>& buffer) noexcept;
    juce::RangedAudioParameter* findParameter (const juce::String& parameterId) const;

    std::unique_ptr<BaseProcessor> processor;
    juce::MidiBuffer midi;
    double sampleRate = 0.0;
    int blockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (HostRig)
};

} // namespace QVT
