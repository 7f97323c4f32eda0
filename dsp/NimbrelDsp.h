#pragma once

#include "BaseDsp.h"

#include <atomic>

namespace QVT
{
/** The plate reverb engine. */
class NimbrelDsp : public BaseDsp
{
public:
    explicit NimbrelDsp (BaseProcessor& owner);
    ~NimbrelDsp() override;

    void prepareToPlay (double sampleRate, int blockSize, int numInputChannels, int numOutputChannels) override;
    void releaseResources() override {}
    void parameterChanged (int index, float value) override;
    void processFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    void processBypassedFloat (int, const float* const*, float* const*) override {}
    void processBypassedDouble (int, const double* const*, double* const*) override {}
    double getMeterValue (int index) override;

private:
    std::atomic<bool> powerOn { true };
    std::atomic<double> meterValue { 0.0 };
};

} // namespace QVT
