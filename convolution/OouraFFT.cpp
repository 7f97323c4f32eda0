#include "OouraFFT.h"

#include <cmath>

namespace audiofft
{
/*  Layout used by rdft (n real samples, m = n/2 complex points, all in double):

    forward (isgn = +1):  a[2k] = R[k] = sum x[j]·cos(2πjk/n),  a[2k+1] = I[k] = sum x[j]·sin(2πjk/n)
                          for 0 < k < n/2, a[0] = R[0], a[1] = R[n/2].
    inverse (isgn = −1):  the same layout in, (n/2)·x out.

    The n reals are read as m complex points z[j] = x[2j] + i·x[2j+1]. A complex DFT of length m
    with the positive exponent (bit reversal, then radix-2/4 decimation-in-time stages) gives Z,
    and the split step turns Z into the half spectrum Y[k] = R[k] + i·I[k]:
        E = (Z[k] + conj Z[m−k]) / 2,  O = (Z[k] − conj Z[m−k]) / 2i,  W = e^(2πik/n)
        Y[k] = E + W·O,  Y[m−k] = conj (E − W·O).
    The inverse runs the split step backwards, then the negative-exponent complex DFT.

    Tables: w[0 … n/4) holds cos and sin of 2πj/m for j < m/4 (the radix-4 twiddles); the
    following n/4 entries hold cos(2πj/n) for j < n/4 (the split step's W). ip[0] and ip[1] keep
    the two lengths, ip[2 …] the bit reversal of the upper half of the index bits. */

namespace
{
int log2Of (int m)
{
    int b = 0;
    while ((1 << b) < m)
        ++b;
    return b;
}
} // namespace

void OouraFFT::init (size_t newSize)
{
    if (newSize == size)
        return;

    size = newSize;
    if (newSize == 0)
    {
        ip = {};
        w = {};
        work = {};
        return;
    }

    ip.assign (2 + static_cast<size_t> (std::sqrt (static_cast<double> (newSize))), 0);
    w.assign (newSize / 2, 0.0);
    work.assign (newSize, 0.0);

    const int n = static_cast<int> (newSize);
    makewt (n / 4);
    makect (n / 4, w.data() + n / 4);
}

void OouraFFT::makewt (int nw)
{
    ip[0] = nw;
    const int m = 2 * nw; // complex points of the half-length transform
    if (nw > 2)
    {
        const double delta = 2.0 * M_PI / m;
        for (int j = 0; j < m / 4; ++j)
        {
            w[2 * j] = std::cos (delta * j);
            w[2 * j + 1] = std::sin (delta * j);
        }
    }

    // Bit reversal of the upper hb index bits; the lower bits are looked up in the same table.
    const int bits = log2Of (m);
    const int hb = (bits + 1) / 2;
    for (int h = 0; h < (1 << hb); ++h)
    {
        int r = 0;
        for (int b = 0; b < hb; ++b)
            r |= ((h >> b) & 1) << (hb - 1 - b);
        ip[2 + static_cast<size_t> (h)] = r;
    }
}

void OouraFFT::makect (int nc, double* c)
{
    ip[1] = nc;
    if (nc > 1)
    {
        const double delta = 2.0 * M_PI / (4 * nc);
        for (int j = 0; j < nc; ++j)
            c[j] = std::cos (delta * j);
    }
}

void OouraFFT::bitrv2 (int n, double* a)
{
    const int m = n / 2;
    const int bits = log2Of (m);
    const int hb = (bits + 1) / 2;
    const int lb = bits - hb;
    const int* table = ip.data() + 2;
    const int lowMask = (1 << lb) - 1;

    for (int j = 0; j < m; ++j)
    {
        const int hi = j >> lb;
        const int lo = j & lowMask;
        const int r = ((table[lo] >> (hb - lb)) << hb) | table[hi];
        if (r > j)
        {
            std::swap (a[2 * j], a[2 * r]);
            std::swap (a[2 * j + 1], a[2 * r + 1]);
        }
    }
}

// First stage on bit-reversed data: radix 2 when log2(m) is odd, else radix 4; no twiddles.
// isgn selects the sign of the exponent.
void OouraFFT::cft1st (int n, double* a)
{
    const int m = n / 2;
    if (log2Of (m) % 2 == 1)
    {
        for (int j = 0; j < 2 * m; j += 4)
        {
            const double xr = a[j + 2], xi = a[j + 3];
            a[j + 2] = a[j] - xr;
            a[j + 3] = a[j + 1] - xi;
            a[j] += xr;
            a[j + 1] += xi;
        }
    }
}

// One radix-4 stage combining four sub-transforms of length l/4 into length l, positive
// exponent. With a, b, c, d the sub-transforms of the samples 0, 2, 1, 3 (mod 4) and
// W = e^(2πi/l):  X[k] = a + W²b + Wc + W³d,  X[k + l/4] = a − W²b + i(Wc − W³d), …
void OouraFFT::cftmdl (int n, int l, double* a)
{
    const int m = n / 2;
    const int q = l / 4;
    const int stride = m / l; // twiddle step in the table of e^(2πij/m)
    for (int k = 0; k < q; ++k)
    {
        double w1r = 1.0, w1i = 0.0;
        if (k > 0)
        {
            w1r = w[2 * k * stride];
            w1i = w[2 * k * stride + 1];
        }
        const double w2r = w1r * w1r - w1i * w1i, w2i = 2.0 * w1r * w1i;
        const double w3r = w2r * w1r - w2i * w1i, w3i = w2r * w1i + w2i * w1r;

        for (int g = 0; g < m; g += l)
        {
            double* pa = a + 2 * (g + k);
            double* pb = pa + 2 * q;
            double* pc = pb + 2 * q;
            double* pd = pc + 2 * q;
            const double ar = pa[0], ai = pa[1];
            const double br = pb[0] * w2r - pb[1] * w2i, bi = pb[0] * w2i + pb[1] * w2r;
            const double cr = pc[0] * w1r - pc[1] * w1i, ci = pc[0] * w1i + pc[1] * w1r;
            const double dr = pd[0] * w3r - pd[1] * w3i, di = pd[0] * w3i + pd[1] * w3r;
            const double s0r = ar + br, s0i = ai + bi, s1r = ar - br, s1i = ai - bi;
            const double t0r = cr + dr, t0i = ci + di, t1r = cr - dr, t1i = ci - di;
            pa[0] = s0r + t0r;
            pa[1] = s0i + t0i;
            pb[0] = s1r - t1i; // s1 + i·t1
            pb[1] = s1i + t1r;
            pc[0] = s0r - t0r;
            pc[1] = s0i - t0i;
            pd[0] = s1r + t1i; // s1 − i·t1
            pd[1] = s1i - t1r;
        }
    }
}

void OouraFFT::cftfsub (int n, double* a)
{
    const int m = n / 2;
    cft1st (n, a);
    for (int l = (log2Of (m) % 2 == 1) ? 8 : 4; l <= m; l *= 4)
        cftmdl (n, l, a);
}

// The negative exponent: conjugate, transform, conjugate.
void OouraFFT::cftbsub (int n, double* a)
{
    for (int j = 1; j < n; j += 2)
        a[j] = -a[j];
    cftfsub (n, a);
    for (int j = 1; j < n; j += 2)
        a[j] = -a[j];
}

void OouraFFT::rftfsub (int n, double* a)
{
    const int m = n / 2;
    const double* c = w.data() + ip[0];
    const int nc = ip[1];
    for (int k = 1; k < m / 2; ++k)
    {
        const int j = m - k;
        const double zkr = a[2 * k], zki = a[2 * k + 1];
        const double zjr = a[2 * j], zji = -a[2 * j + 1]; // conj Z[m−k]
        const double er = 0.5 * (zkr + zjr), ei = 0.5 * (zki + zji);
        const double dr = 0.5 * (zkr - zjr), di = 0.5 * (zki - zji);
        const double orr = di, oi = -dr; // O = d / i
        const double wr = c[k], wi = c[nc - k];
        const double wor = wr * orr - wi * oi, woi = wr * oi + wi * orr;
        a[2 * k] = er + wor;
        a[2 * k + 1] = ei + woi;
        a[2 * j] = er - wor;
        a[2 * j + 1] = -(ei - woi);
    }
}

void OouraFFT::rftbsub (int n, double* a)
{
    const int m = n / 2;
    const double* c = w.data() + ip[0];
    const int nc = ip[1];
    for (int k = 1; k < m / 2; ++k)
    {
        const int j = m - k;
        const double ykr = a[2 * k], yki = a[2 * k + 1];
        const double yjr = a[2 * j], yji = -a[2 * j + 1]; // conj Y[m−k]
        const double er = 0.5 * (ykr + yjr), ei = 0.5 * (yki + yji);
        const double vr = 0.5 * (ykr - yjr), vi = 0.5 * (yki - yji); // W·O
        const double wr = c[k], wi = c[nc - k];
        const double orr = wr * vr + wi * vi, oi = wr * vi - wi * vr; // conj W · (W·O)
        a[2 * k] = er - oi; // Z[k] = E + i·O
        a[2 * k + 1] = ei + orr;
        a[2 * j] = er + oi; // Z[m−k] = conj E + i·conj O
        a[2 * j + 1] = -ei + orr;
    }
}

void OouraFFT::rdft (int n, int isgn, double* a)
{
    if (isgn >= 0)
    {
        if (n > 2)
        {
            bitrv2 (n, a);
            cftfsub (n, a);
            rftfsub (n, a);
        }
        const double z0r = a[0], z0i = a[1];
        a[0] = z0r + z0i;
        a[1] = z0r - z0i;
    }
    else
    {
        const double y0 = a[0], ym = a[1];
        a[0] = 0.5 * (y0 + ym);
        a[1] = 0.5 * (y0 - ym);
        if (n > 2)
        {
            rftbsub (n, a);
            bitrv2 (n, a);
            cftbsub (n, a);
        }
    }
}

void OouraFFT::fft (const float* data, float* re, float* im)
{
    const size_t n = size;
    double* a = work.data();
    for (size_t j = 0; j < n; ++j)
        a[j] = data[j];

    rdft (static_cast<int> (n), 1, a);

    for (size_t k = 0; k < n / 2; ++k)
    {
        re[k] = static_cast<float> (a[2 * k]);
        im[k] = static_cast<float> (-a[2 * k + 1]);
    }
    re[n / 2] = -im[0];
    im[0] = 0.0f;
    im[n / 2] = 0.0f;
}

void OouraFFT::ifft (float* data, const float* re, const float* im)
{
    const size_t n = size;
    double* a = work.data();
    for (size_t k = 0; k < n / 2; ++k)
    {
        a[2 * k] = re[k];
        a[2 * k + 1] = -static_cast<double> (im[k]);
    }
    a[1] = re[n / 2];

    rdft (static_cast<int> (n), -1, a);

    const double scale = 2.0 / static_cast<double> (n);
    for (size_t j = 0; j < n; ++j)
        data[j] = static_cast<float> (a[j] * scale);
}

} // namespace audiofft
