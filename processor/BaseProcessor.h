#pragma once

#include "BaseDsp.h"
#include "Program.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace QVT
{
/** The plug-in as the host sees it, shared by the maker's products: buses, the parameter registry
    and its per-block push to the engine, preparation bookkeeping, programs and state.

    A product derives from it, creates its parameters in createParameters() with the factories
    below, fills its programs in createPresets() and supplies its editor and bus-layout rule.
*/
class BaseProcessor : public juce::AudioProcessor
{
public:
    static constexpr int maxParameters = 64;
    static constexpr int maxPrograms = 32;

    BaseProcessor();
    ~BaseProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Creates the product's parameters; called once by the creation function. */
    virtual void createParameters() = 0;
    /** Fills the factory program table; called once by the creation function. */
    virtual void createPresets() {}
    /** The program at an index, clamped as setCurrentProgram clamps it; an empty program when
        there are none. */
    const Program& getProgram (int index) const noexcept;
    /** Writes the values a program sets into the parameters as one restore, as a program change
        does, whatever the ignore-once rule says and without changing the current program: for a
        choice the user made (a preset file, the renderer's --program). Not the audio thread. */
    void applyProgram (const Program& program);
    /** Any thread: sets a parameter as one complete change gesture. */
    void setParameterValue (int index, float normalisedValue);

    /** Gives the tree its root type and fills the programs; the creation function's last steps. */
    void finishCreation (std::unique_ptr<BaseDsp> engine);

    /** Makes the editor that createEditor() returns; without one, the framework's generic editor.
        Set by the creation function, which sees both the processor and the editor. */
    using EditorFactory = std::function<juce::AudioProcessorEditor*(BaseProcessor&)>;
    void setEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }

    //==============================================================================
    // What the editor reads

    /** The parameters and the stored state; the editor's attachments bind to it. */
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return valueTreeState; }
    /** The ID of the parameter at an index; empty for an index without one. */
    juce::String getParameterId (int index) const;
    /** Message thread: the engine's meter (lock-free read); 0 without an engine. */
    double getMeterValue (int index) const;
    bool hasEngine() const noexcept { return dsp != nullptr; }

    /** What the last preparation asked for, all zero before the first one. */
    struct Preparation
    {
        double sampleRate = 0.0;
        int blockSize = 0;
        int numInputChannels = 0;
        int numOutputChannels = 0;
    };
    /** Any thread; each value is read atomically on its own. */
    Preparation getLastPreparation() const noexcept;

protected:
    using ValueToText = std::function<juce::String (float, int)>;
    using TextToValue = std::function<float (const juce::String&)>;

    void createFloatParameter_ (int index, const juce::String& name, float defaultValue,
                                const juce::AudioParameterFloatAttributes& attributes, int versionHint);
    void createFloatParameter (int index, const juce::String& name, float defaultValue, ValueToText valueToText,
                               TextToValue textToValue, int versionHint);
    void createChoicesParameter (int index, const juce::String& name, const juce::StringArray& choices,
                                 int defaultIndex, int versionHint);

    /** Audio thread: pushes every value that moved by 1e-4 since it was last sent. */
    void updateParameters() noexcept;

    std::atomic<float>* parameterValues[maxParameters] = {};
    float lastSentValues[maxParameters] = {};
    int numParameters = 0;

    /** Filled once by createPresets(), at most maxPrograms. */
    std::vector<Program> programs;
    /** A VST3 host may choose a program with the audio, and read the current one on another thread. */
    std::atomic<int> currentProgram{0};

    std::atomic<bool> ignoreNextProgramChange{true};
    std::atomic<bool> resendAllParameters{false};
    /** A state or program is being written into the parameters (a count: hosts may overlap them);
        the audio thread sends nothing meanwhile, so it never takes half a restore for gestures. */
    std::atomic<int> restoresUnderWay{0};
    /** A restore or program change completed; the next push sends every value as restored. */
    std::atomic<bool> restoreArrived{false};
    std::unique_ptr<BaseDsp> dsp;

private:
    juce::AudioProcessorValueTreeState valueTreeState;
    juce::String parameterIds[maxParameters];
    EditorFactory editorFactory;

    std::atomic<double> lastSampleRate{0.0};
    std::atomic<int> lastBlockSize{0};
    std::atomic<int> lastNumInputChannels{0};
    std::atomic<int> lastNumOutputChannels{0};

    void registerParameter (int index, std::unique_ptr<juce::RangedAudioParameter> parameter, float defaultRawValue);
    template <typename Sample>
    void processBlockInPlace (juce::AudioBuffer<Sample>& buffer);
    template <typename Sample>
    void processBypassedInPlace (juce::AudioBuffer<Sample>& buffer);
    /** A restored state as this version stores it: every parameter once, a missing one at its
        default, unknown entries dropped; invalid when it names no parameter at all. */
    juce::ValueTree readForward (const juce::ValueTree& restored) const;
    /** Runs `write`, which sets parameters from a state or program, as one restore. */
    template <typename Write>
    void restoreValues (Write&& write);

    static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<double>::is_always_lock_free &&
                   std::atomic<int>::is_always_lock_free && std::atomic<float>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseProcessor)
};

/** True when two sample rates count as the same preparation: within the smallest normal double or
    the relative double epsilon; non-finite values only when they compare equal. */
bool sampleRatesEqual (double a, double b) noexcept;

} // namespace QVT
