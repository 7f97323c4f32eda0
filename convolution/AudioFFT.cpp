#include "AudioFFT.h"

namespace audiofft
{
AudioFFT::AudioFFT() : impl (std::make_unique<StockhamFFT>()) {}

AudioFFT::~AudioFFT() = default;

void AudioFFT::init (size_t size, double* sharedScratch, double* sharedState)
{
    impl->init (size, sharedScratch, sharedState);
}

void AudioFFT::fft (const float* data, float* re, float* im)
{
    impl->fft (data, re, im);
}

void AudioFFT::ifft (float* data, const float* re, const float* im)
{
    impl->ifft (data, re, im);
}

} // namespace audiofft
