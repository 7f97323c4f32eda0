// Compiled with the recorded commit's engine, whose namespaces the build renames.
#include "EngineBefore.h"

#include "NimbrelDsp.h"

namespace before
{
struct Engine
{
    QVT::NimbrelDsp dsp;
};

void EngineDeleter::operator() (Engine* e) const
{
    delete e;
}

EnginePtr create()
{
    return EnginePtr (new Engine());
}

void prepare (Engine& e, double sampleRate, int blockSize, int inputs, int outputs)
{
    e.dsp.prepareToPlay (sampleRate, blockSize, inputs, outputs);
}

void parameterChanged (Engine& e, int index, float value)
{
    e.dsp.parameterChanged (index, value);
}

void process (Engine& e, int numSamples, float* const* channels)
{
    e.dsp.processFloat (numSamples, channels, channels);
}
} // namespace before
