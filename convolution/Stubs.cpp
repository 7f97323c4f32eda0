// Temporary bodies so the engine can link against the convolution interface.
#include "AudioFFT.h"
#include "TwoStageFFTConvolver.h"

namespace audiofft
{
// AudioFFT owns an OouraFFT through impl, and each of init, fft and ifft passes its arguments
// straight on to it.
AudioFFT::AudioFFT() : impl (new OouraFFT()) {}
AudioFFT::~AudioFFT() = default;
void AudioFFT::init (size_t size) { impl->init (size); }
void AudioFFT::fft (const float* data, float* re, float* im) { impl->fft (data, re, im); }
void AudioFFT::ifft (float* data, const float* re, const float* im) { impl->ifft (data, re, im); }
// Only the size is kept. fft and ifft below leave their output arrays untouched, so callers read
// whatever those arrays already held.
void OouraFFT::init (size_t n) { size = n; }
void OouraFFT::fft (const float*, float*, float*) {}
void OouraFFT::ifft (float*, const float*, const float*) {}
} // namespace audiofft

namespace fftconvolver
{
FFTConvolver::FFTConvolver() = default;
FFTConvolver::~FFTConvolver() = default;
// Succeeds for any nonzero block size and ignores the response. A block size of 0 gives false.
bool FFTConvolver::init (size_t b, const float*, size_t) { return b > 0; }
bool FFTConvolver::update (const float*, size_t) { return true; }
// Writes len zeros and never reads the input, so the caller hears silence.
void FFTConvolver::process (const float*, float* output, size_t len) { std::fill (output, output + len, 0.0f); }
void FFTConvolver::reset() {}

TwoStageFFTConvolver::TwoStageFFTConvolver() = default;
TwoStageFFTConvolver::~TwoStageFFTConvolver() = default;
// True only when both sizes are nonzero. The response is ignored.
bool TwoStageFFTConvolver::init (size_t h, size_t t, const float*, size_t) { return h > 0 && t > 0; }
bool TwoStageFFTConvolver::update (const float*, const float*, size_t) { return true; }
void TwoStageFFTConvolver::process (const float*, float* output, size_t len) { std::fill (output, output + len, 0.0f); }
void TwoStageFFTConvolver::reset() {}
// Only the schedule is stored. The background calls below return at once, so waiting never blocks.
void TwoStageFFTConvolver::setSchedule (Schedule s) { schedule = s; }
void TwoStageFFTConvolver::startBackgroundProcessing() {}
void TwoStageFFTConvolver::waitForBackgroundProcessing() {}
void TwoStageFFTConvolver::doBackgroundProcessing() {}
} // namespace fftconvolver
