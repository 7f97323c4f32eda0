#pragma once

#include <complex>
#include <vector>

namespace nimbrel::analysis
{
/** In-place complex FFT of a power-of-two size (iterative radix-2, double precision), for the
    generator's synthesis and the spectrograms. Forward uses e^{-i...}; inverse e^{+i...} and no scaling. */
class Fft
{
public:
    explicit Fft (size_t size);

    void forward (std::complex<double>* data) const { transform (data, false); }
    void inverse (std::complex<double>* data) const { transform (data, true); }

    size_t size() const noexcept { return n; }

private:
    void transform (std::complex<double>* data, bool inverse) const;

    size_t n;
    std::vector<size_t> bitReversed;
    std::vector<std::complex<double>> twiddles; // e^{-2 pi i k / n}, k < n / 2
};

} // namespace nimbrel::analysis
