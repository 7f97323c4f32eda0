// Forward plus inverse real transform of N samples: ours (double inside, float at the boundary)
// against FFTW in single and double precision, measured in the same run.
#include "AudioFFT.h"
#include "TestSignals.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <vector>

namespace
{
// Each benchmark builds its input through this with the same second argument, so a given size
// starts every implementation from the same kind of signal.
std::vector<float> noise (size_t n)
{
    return nimbrel::test::noise (n, 1);
}

void ourFFT (benchmark::State& state)
{
    const auto n = static_cast<size_t> (state.range (0));
    audiofft::AudioFFT fft;
    fft.init (n);
    auto x = noise (n);
    // A real transform of n samples has bins 0 to n/2, so these hold n/2 + 1 values each (65 for n
    // = 128).
    std::vector<float> re (n / 2 + 1), im (n / 2 + 1);
    for (auto _ : state)
    {
        fft.fft (x.data(), re.data(), im.data());
        fft.ifft (x.data(), re.data(), im.data());
        benchmark::DoNotOptimize (x.data());
    }
    // Items are samples per forward-plus-inverse pair, so items per second compare directly across
    // the three benchmarks.
    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (n));
}

void fftwFloat (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    float* x = fftwf_alloc_real (static_cast<size_t> (n));
    fftwf_complex* spectrum = fftwf_alloc_complex (static_cast<size_t> (n / 2 + 1));
    // FFTW_MEASURE runs trial transforms that overwrite x and spectrum while planning, which is
    // why x is filled only after both plans exist.
    fftwf_plan forward = fftwf_plan_dft_r2c_1d (n, x, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d (n, spectrum, x, FFTW_MEASURE);
    const auto data = noise (static_cast<size_t> (n));
    std::copy (data.begin(), data.end(), x);
    for (auto _ : state)
    {
        fftwf_execute (forward);
        // The inverse may overwrite spectrum, but the forward transform refills it at the start of
        // each iteration.
        fftwf_execute (inverse);
        benchmark::DoNotOptimize (x);
    }
    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (inverse);
    fftwf_free (x);
    fftwf_free (spectrum);
    state.SetItemsProcessed (state.iterations() * n);
}

void fftwDouble (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    double* x = fftw_alloc_real (static_cast<size_t> (n));
    fftw_complex* spectrum = fftw_alloc_complex (static_cast<size_t> (n / 2 + 1));
    fftw_plan forward = fftw_plan_dft_r2c_1d (n, x, spectrum, FFTW_MEASURE);
    fftw_plan inverse = fftw_plan_dft_c2r_1d (n, spectrum, x, FFTW_MEASURE);
    const auto data = noise (static_cast<size_t> (n));
    std::copy (data.begin(), data.end(), x);
    for (auto _ : state)
    {
        fftw_execute (forward);
        fftw_execute (inverse);
        benchmark::DoNotOptimize (x);
    }
    fftw_destroy_plan (forward);
    fftw_destroy_plan (inverse);
    fftw_free (x);
    fftw_free (spectrum);
    state.SetItemsProcessed (state.iterations() * n);
}
} // namespace

// RangeMultiplier 2 over 128 to 32768 gives nine sizes: 128, 256, ..., 32768. The two FFTW
// benchmarks below use the same sizes.
BENCHMARK (ourFFT)->RangeMultiplier (2)->Range (128, 32768);
BENCHMARK (fftwFloat)->RangeMultiplier (2)->Range (128, 32768);
BENCHMARK (fftwDouble)->RangeMultiplier (2)->Range (128, 32768);
BENCHMARK_MAIN();
