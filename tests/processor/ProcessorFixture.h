#pragma once

#include "NimbrelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace nimbrel::test
{
/** An engine that records what the processor sends it and leaves audio alone. */
struct RecordingDsp : QVT::BaseDsp
{
    using QVT::BaseDsp::BaseDsp;

    void prepareToPlay (double, int, int, int) override { ++preparations; }
    void releaseResources() override {}
    void parameterChanged (int index, float value) override { changes.emplace_back (index, value); }
    /** Recorded as the change (-1, 0). */
    void valuesRestored() override { changes.emplace_back (-1, 0.0f); }
    void processFloat (int n, const float* const*, float* const*) override { floatBlocks.push_back (n); }
    void processDouble (int n, const double* const*, double* const*) override { doubleBlocks.push_back (n); }
    void processBypassedFloat (int, const float* const*, float* const*) override {}
    void processBypassedDouble (int, const double* const*, double* const*) override {}
    double getMeterValue (int) override { return 0.0; }

    int preparations = 0;
    std::vector<std::pair<int, float>> changes;
    std::vector<int> floatBlocks, doubleBlocks;
};

/** The product processor with a recording engine instead of the reverb. */
inline std::unique_ptr<QVT::NimbrelProcessor> makeRecordingProcessor (RecordingDsp*& engine)
{
    auto processor = std::make_unique<QVT::NimbrelProcessor>();
    auto dsp = std::make_unique<RecordingDsp>();
    engine = dsp.get();
    processor->finishCreation (std::move (dsp));
    return processor;
}

inline std::unique_ptr<QVT::NimbrelProcessor> makeProcessor()
{
    return std::unique_ptr<QVT::NimbrelProcessor> (dynamic_cast<QVT::NimbrelProcessor*> (createPluginFilter()));
}

/** Runs one float block of n samples through the processor. */
inline void processOneBlock (juce::AudioProcessor& processor, int n = 64)
{
    juce::AudioBuffer<float> buffer (
        juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), n);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

} // namespace nimbrel::test
