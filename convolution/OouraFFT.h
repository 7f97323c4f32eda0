#pragma once

#include "AudioFFTImpl.h"

#include <vector>

namespace audiofft
{
/** Real DFT computed in double precision: a radix-4 complex transform of half the length
    followed by the real-data split step. Floats are converted only at the boundary. */
class OouraFFT : public detail::AudioFFTImpl
{
public:
    OouraFFT() = default;

    /** Builds the tables for `size`; returns at once when the size is unchanged. */
    void init (size_t size) override;
    /** Audio thread; allocates nothing. */
    void fft (const float* data, float* re, float* im) override;
    /** Audio thread; allocates nothing. */
    void ifft (float* data, const float* re, const float* im) override;

private:
    size_t size = 0;
    std::vector<int> ip;      // ip[0], ip[1]: lengths of the two tables; then bit-reversal scratch
    std::vector<double> w;    // twiddle table (first size/4), then the split-step cosine table
    std::vector<double> work; // size doubles: the interleaved spectrum while transforming

    void rdft (int n, int isgn, double* a);
    void makewt (int nw);
    void makect (int nc, double* c);
    void bitrv2 (int n, double* a);
    void cftfsub (int n, double* a);
    void cftbsub (int n, double* a);
    void cft1st (int n, double* a);
    void cftmdl (int n, int l, double* a);
    void rftfsub (int n, double* a);
    void rftbsub (int n, double* a);
};

} // namespace audiofft
