#include "NimbrelDsp.h"

namespace QVT
{
NimbrelDsp::NimbrelDsp (BaseProcessor& owner) : BaseDsp (owner) {}
NimbrelDsp::~NimbrelDsp() = default;

void NimbrelDsp::prepareToPlay (double newSampleRate, int newBlockSize, int inputs, int outputs)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    numInputChannels = inputs;
    numOutputChannels = outputs;
}

void NimbrelDsp::parameterChanged (int index, float value)
{
    if (index == 0)
        powerOn = value > 0.5f;
}

// The engine proper is not wired in yet: audio passes through unchanged.
void NimbrelDsp::processFloat (int, const float* const*, float* const*) {}
void NimbrelDsp::processDouble (int, const double* const*, double* const*) {}

double NimbrelDsp::getMeterValue (int index)
{
    return index == 0 && powerOn ? meterValue.load() : 0.0;
}

} // namespace QVT
