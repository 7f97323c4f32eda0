#pragma once

// The engine of a recorded commit (see CMakeLists.txt), behind plain functions, so that its
// types, renamed, never meet today's.

#include <memory>

namespace before
{
struct Engine;

struct EngineDeleter
{
    void operator() (Engine*) const;
};
using EnginePtr = std::unique_ptr<Engine, EngineDeleter>;

EnginePtr create();
void prepare (Engine&, double sampleRate, int blockSize, int inputs, int outputs);
void parameterChanged (Engine&, int index, float value);
void process (Engine&, int numSamples, float* const* channels);
} // namespace before
