#include "StockhamKernels.h"
#include "VectorClones.h"

#include <cstring>

namespace audiofft::stockham
{
namespace
{
// Four doubles: one AVX2 register, half an AVX-512 one (which has no more throughput on the
// machines that double-pump it) or two SSE registers, depending on the clone.
using Vec = double __attribute__ ((vector_size (32)));
using FloatVec = float __attribute__ ((vector_size (16)));
using WideFloatVec = float __attribute__ ((vector_size (32)));
using WideVec = double __attribute__ ((vector_size (64)));

// Four complex points.
struct Points
{
    Vec re, im;
};

// Vectors travel by reference: passed by value, a 32-byte vector would need an ABI that the
// baseline clone does not have.
inline void load (Vec& v, const double* p)
{
    std::memcpy (&v, p, sizeof (v));
}

inline void store (double* p, const Vec& v)
{
    std::memcpy (p, &v, sizeof (v));
}

inline void load (Points& z, const double* block)
{
    load (z.re, block);
    load (z.im, block + 4);
}

inline void store (double* block, const Points& z)
{
    store (block, z.re);
    store (block + 4, z.im);
}

// Four floats widened to double. Written as the low half of a widening of eight (the rest left
// undefined), which every clone makes one conversion; four to four directly would take the
// compiler two conversions of two.
inline void widen (Vec& v, const FloatVec& f)
{
    const WideVec wide =
        __builtin_convertvector(WideFloatVec (__builtin_shufflevector (f, f, 0, 1, 2, 3, -1, -1, -1, -1)), WideVec);
    v = __builtin_shufflevector (wide, wide, 0, 1, 2, 3);
}

inline void loadFloats (Vec& v, const float* p)
{
    FloatVec f;
    std::memcpy (&f, p, sizeof (f));
    widen (v, f);
}

inline void storeFloats (float* p, const Vec& v)
{
    const FloatVec f = __builtin_convertvector(v, FloatVec);
    std::memcpy (p, &f, sizeof (f));
}

inline void reverse (Vec& v)
{
    v = __builtin_shufflevector (v, v, 3, 2, 1, 0);
}

// Written as a product (exact) so that every clone makes it one broadcast.
inline void broadcast (Vec& v, double x)
{
    v = Vec{1.0, 1.0, 1.0, 1.0} * x;
}

/*  The radix-4 butterfly of the self-sorting decimation in frequency, without its twiddles:
        y0 = (a + c) + (b + d)    u1 = (a − c) + i(b − d)
        u2 = (a + c) − (b + d)    u3 = (a − c) − i(b − d)
    the outputs 1 to 3 are then multiplied by W^p, W^2p, W^3p. */
inline void butterfly (const Points& a, const Points& b, const Points& c, const Points& d, Points& y0, Points& u1,
                       Points& u2, Points& u3)
{
    const Vec apcR = a.re + c.re, apcI = a.im + c.im;
    const Vec amcR = a.re - c.re, amcI = a.im - c.im;
    const Vec bpdR = b.re + d.re, bpdI = b.im + d.im;
    const Vec bmdR = b.re - d.re, bmdI = b.im - d.im;
    y0.re = apcR + bpdR;
    y0.im = apcI + bpdI;
    u1.re = amcR - bmdI;
    u1.im = amcI + bmdR;
    u2.re = apcR - bpdR;
    u2.im = apcI - bpdI;
    u3.re = amcR + bmdI;
    u3.im = amcI - bmdR;
}

// u ← u · w
inline void rotate (Points& u, const Vec& wr, const Vec& wi)
{
    const Vec re = u.re * wr - u.im * wi;
    u.im = u.re * wi + u.im * wr;
    u.re = re;
}

// Points j … j + 3 from the samples x[2j] … x[2j + 7]: separated while still floats, then
// widened.
inline void loadSamplePoints (Points& z, const float* x)
{
    WideFloatVec samples;
    std::memcpy (&samples, x, sizeof (samples));
    const WideFloatVec parts = __builtin_shufflevector (samples, samples, 0, 2, 4, 6, 1, 3, 5, 7);
    widen (z.re, FloatVec (__builtin_shufflevector (parts, parts, 0, 1, 2, 3)));
    widen (z.im, FloatVec (__builtin_shufflevector (parts, parts, 4, 5, 6, 7)));
}

// Four points back to eight scaled samples, their real and imaginary parts exchanged.
inline void storeSwappedSamplePoints (float* x, const Points& z, const Vec& scale)
{
    const FloatVec re = __builtin_convertvector(Vec (z.im * scale), FloatVec);
    const FloatVec im = __builtin_convertvector(Vec (z.re * scale), FloatVec);
    const WideFloatVec samples = __builtin_shufflevector (re, im, 0, 4, 1, 5, 2, 6, 3, 7);
    std::memcpy (x, &samples, sizeof (samples));
}

inline void load (Points& z, const float* samples)
{
    loadSamplePoints (z, samples);
}

// The butterfly on the points at x, x + step, x + 2·step and x + 3·step (points in blocks or
// samples, step counted in their elements).
template <typename Input>
inline __attribute__ ((always_inline)) void butterflyAt (const Input* x, size_t step, Points& y0, Points& u1,
                                                         Points& u2, Points& u3)
{
    Points a, b, c, d;
    load (a, x);
    load (b, x + step);
    load (c, x + 2 * step);
    load (d, x + 3 * step);
    butterfly (a, b, c, d, y0, u1, u2, u3);
}

// Rows a … d become columns.
inline void transpose (Vec& a, Vec& b, Vec& c, Vec& d)
{
    const Vec t0 = __builtin_shufflevector (a, b, 0, 4, 2, 6);
    const Vec t1 = __builtin_shufflevector (a, b, 1, 5, 3, 7);
    const Vec t2 = __builtin_shufflevector (c, d, 0, 4, 2, 6);
    const Vec t3 = __builtin_shufflevector (c, d, 1, 5, 3, 7);
    a = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
    c = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
    d = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
}

// Lane 0 of `above`, then lanes 3, 2, 1 of `below`: the points m − k − l for lanes l when `above`
// is the block at m − k and `below` the one before it.
inline void mirror (Vec& v, const Vec& above, const Vec& below)
{
    v = __builtin_shufflevector (above, below, 0, 7, 6, 5);
}

// W^p, W^2p, W^3p for four p (or one, broadcast): real and imaginary parts.
struct Twiddles
{
    Vec w1r, w1i, w2r, w2i, w3r, w3i;
};

// Those of one p: six values `spacing` apart (1 in a table of six per p; 4 in a table in blocks
// of four p, from the p's lane in its block).
inline void broadcast (Twiddles& t, const double* w, size_t spacing)
{
    broadcast (t.w1r, w[0]);
    broadcast (t.w1i, w[spacing]);
    broadcast (t.w2r, w[2 * spacing]);
    broadcast (t.w2i, w[3 * spacing]);
    broadcast (t.w3r, w[4 * spacing]);
    broadcast (t.w3i, w[5 * spacing]);
}

// Those of four p, a block of the table.
inline void load (Twiddles& t, const double* block)
{
    load (t.w1r, block);
    load (t.w1i, block + 4);
    load (t.w2r, block + 8);
    load (t.w2i, block + 12);
    load (t.w3r, block + 16);
    load (t.w3i, block + 20);
}

inline void rotate (Points& u1, Points& u2, Points& u3, const Twiddles& t)
{
    rotate (u1, t.w1r, t.w1i);
    rotate (u2, t.w2r, t.w2i);
    rotate (u3, t.w3r, t.w3i);
}

// Sequences of one point: the loop runs along p, four at a time, and the outputs 4p + r are
// put in place by a transpose. The input is points in blocks or samples: either way point j
// starts at x + 2j. Always inlined, so that each clone gets its own copy.
template <typename Input>
inline __attribute__ ((always_inline)) void firstRadix4Stage (const Input* x, double* y, const double* twiddles,
                                                              size_t m)
{
    const size_t quarter = m / 4;
    for (size_t p = 0; p < quarter; p += 4)
    {
        Points y0, u1, u2, u3;
        butterflyAt (x + 2 * p, 2 * quarter, y0, u1, u2, u3);
        Twiddles t{};
        load (t, twiddles + 6 * p);
        rotate (u1, u2, u3, t);
        transpose (y0.re, u1.re, u2.re, u3.re);
        transpose (y0.im, u1.im, u2.im, u3.im);
        double* out = y + 8 * p;
        store (out, y0);
        store (out + 8, u1);
        store (out + 16, u2);
        store (out + 24, u3);
    }
}

/*  The first two stages in one pass, along p four at a time: the first stage at p + k·m/16
    (k < 4) gives t[k][r], point 4(p + k·m/16) + r; the second stage joins, for each r, the four
    t[k][r] into its outputs r', point r + 4·(4p + r'). A transpose over r then puts them in
    place, at the blocks 4p + r'. */
template <typename Input>
inline __attribute__ ((always_inline)) void firstRadix16Stage (const Input* x, double* y, const double* first,
                                                               const double* second, size_t m)
{
    const size_t quarter = m / 4, sixteenth = m / 16;
    for (size_t p = 0; p < sixteenth; p += 4)
    {
        Points t[4][4];
        for (size_t k = 0; k < 4; ++k)
        {
            const size_t q = p + k * sixteenth;
            butterflyAt (x + 2 * q, 2 * quarter, t[k][0], t[k][1], t[k][2], t[k][3]);
            Twiddles w{};
            load (w, first + 6 * q);
            rotate (t[k][1], t[k][2], t[k][3], w);
        }
        Twiddles w{};
        load (w, second + 6 * p);
        Points out[4][4]; // out[r'][r]
        for (size_t r = 0; r < 4; ++r)
        {
            butterfly (t[0][r], t[1][r], t[2][r], t[3][r], out[0][r], out[1][r], out[2][r], out[3][r]);
            rotate (out[1][r], out[2][r], out[3][r], w);
        }
        for (size_t r = 0; r < 4; ++r)
        {
            transpose (out[r][0].re, out[r][1].re, out[r][2].re, out[r][3].re);
            transpose (out[r][0].im, out[r][1].im, out[r][2].im, out[r][3].im);
            for (size_t lane = 0; lane < 4; ++lane)
                store (y + 8 * (4 * (p + lane) + r), out[r][lane]);
        }
    }
}

// One butterfly on four points of four sequences each: inputs `step` doubles apart, outputs
// `width` apart.
inline __attribute__ ((always_inline)) void radix4Points (const double* in, size_t step, double* out, size_t width,
                                                          const Twiddles& t)
{
    Points y0, u1, u2, u3;
    butterflyAt (in, step, y0, u1, u2, u3);
    rotate (u1, u2, u3, t);
    store (out, y0);
    store (out + width, u1);
    store (out + 2 * width, u2);
    store (out + 3 * width, u3);
}

// The radix-2 stage of s = m/2 sequences of 2 points: `put (point, z)` stores four points.
template <typename Put>
inline __attribute__ ((always_inline)) void radix2Stage (const double* x, size_t m, Put put)
{
    const size_t half = m / 2;
    for (size_t q = 0; q < half; q += 4)
    {
        Points a, b;
        load (a, x + 2 * q);
        load (b, x + 2 * (q + half));
        put (q, Points{a.re + b.re, a.im + b.im});
        put (q + half, Points{a.re - b.re, a.im - b.im});
    }
}
} // namespace

NIMBREL_VECTOR_CLONES_256
void firstRadix4Stage (const double* x, double* y, const double* twiddles, size_t m)
{
    firstRadix4Stage<double> (x, y, twiddles, m);
}

NIMBREL_VECTOR_CLONES_256
void firstRadix4StageFromSamples (const float* x, double* y, const double* twiddles, size_t m)
{
    firstRadix4Stage<float> (x, y, twiddles, m);
}

NIMBREL_VECTOR_CLONES_256
void firstRadix16Stage (const double* x, double* y, const double* first, const double* second, size_t m)
{
    firstRadix16Stage<double> (x, y, first, second, m);
}

NIMBREL_VECTOR_CLONES_256
void firstRadix16StageFromSamples (const float* x, double* y, const double* first, const double* second, size_t m)
{
    firstRadix16Stage<float> (x, y, first, second, m);
}

/*  Element p of sequence q at q + s·p. With a, b, c, d the elements p, p + n/4, p + n/2,
    p + 3n/4 of each sequence and W = e^(2πi/n), output r goes to q + s·(4p + r): the next stage
    sees 4s sequences of length n/4, and after the last the transform lies in natural order. */
NIMBREL_VECTOR_CLONES_256
void radix4Stage (const double* x, double* y, const double* twiddles, size_t n, size_t s)
{
    const size_t quarter = n / 4;
    const size_t step = 2 * s * quarter; // doubles from one quarter to the next
    const size_t width = 2 * s;          // doubles of s points
    Twiddles t{};
    if (twiddlesInBlocks (s, quarter)) // s = 4: one vector per p, no inner loop
    {
        for (size_t p = 0; p < quarter; ++p)
        {
            broadcast (t, twiddles + 6 * (p - p % 4) + p % 4, 4);
            radix4Points (x + 8 * p, step, y + 32 * p, 8, t);
        }
        return;
    }
    for (size_t p = 0; p < quarter; ++p)
    {
        broadcast (t, twiddles + 6 * p, 1);
        for (size_t q = 0; q < width; q += 8)
            radix4Points (x + width * p + q, step, y + 4 * width * p + q, width, t);
    }
}

// The radix-2 stage after the radix-4 stage on sequences of 8 points, in place. (Both in one
// pass would read 8 and write 8 streams that, at 4 KiB strides, share one set of the cache.)
NIMBREL_VECTOR_CLONES_256
void radix2StageInPlace (double* x, size_t m)
{
    radix2Stage (x, m, [x] (size_t point, const Points& z) { store (x + 2 * point, z); });
}

// The last radix-4 stage (one p, whose twiddles are 1) writing scaled samples with the real and
// imaginary parts exchanged.
NIMBREL_VECTOR_CLONES_256
void lastRadix4StageToSwappedSamples (const double* x, double scale, float* samples, size_t m)
{
    Vec factor;
    broadcast (factor, scale);
    const size_t quarter = m / 4;
    for (size_t q = 0; q < quarter; q += 4)
    {
        Points y0, y1, y2, y3;
        butterflyAt (x + 2 * q, 2 * quarter, y0, y1, y2, y3);
        storeSwappedSamplePoints (samples + 2 * q, y0, factor);
        storeSwappedSamplePoints (samples + 2 * (q + quarter), y1, factor);
        storeSwappedSamplePoints (samples + 2 * (q + 2 * quarter), y2, factor);
        storeSwappedSamplePoints (samples + 2 * (q + 3 * quarter), y3, factor);
    }
}

NIMBREL_VECTOR_CLONES_256
void radix2StageToSwappedSamples (const double* x, double scale, float* samples, size_t m)
{
    Vec factor;
    broadcast (factor, scale);
    radix2Stage (x, m,
                 [samples, &factor] (size_t point, const Points& z)
                 { storeSwappedSamplePoints (samples + 2 * point, z, factor); });
}

/*  With z[j] = x[2j] + i·x[2j+1] and Z its transform with the positive exponent, N = 2m:
        E = (Z[k] + conj Z[m−k]) / 2,  O = (Z[k] − conj Z[m−k]) / 2i,  W = e^(2πik/N),
        Y[k] = E + W·O,  Y[m−k] = conj (E − W·O),
    where Y[k] = sum x[j]·e^(2πijk/N); the facade's spectrum is its conjugate. Four k at a time,
    with the four m − k read and written in reverse. */
NIMBREL_VECTOR_CLONES_256
void splitForward (const double* z, const double* cosines, const double* sines, float* re, float* im, size_t m)
{
    Vec half;
    broadcast (half, 0.5);
    for (size_t k = 0; k < m / 2; k += 4)
    {
        Points zk, above, below;
        load (zk, z + 2 * k);
        load (above, z + 2 * (k == 0 ? 0 : m - k)); // Z[m] is Z[0]
        load (below, z + 2 * (m - k - 4));
        Vec zjr, zji;
        mirror (zjr, above.re, below.re);
        mirror (zji, above.im, below.im);
        const Vec er = half * (zk.re + zjr), ei = half * (zk.im - zji);
        const Vec dr = half * (zk.re - zjr), di = half * (zk.im + zji);
        const Vec orr = di, oi = -dr; // O = d / i
        Vec wr, wi;
        load (wr, cosines + k);
        load (wi, sines + k);
        const Vec wor = wr * orr - wi * oi, woi = wr * oi + wi * orr;
        storeFloats (re + k, Vec (er + wor));
        storeFloats (im + k, Vec (-(ei + woi)));
        Vec mirroredRe = er - wor, mirroredIm = ei - woi;
        reverse (mirroredRe);
        reverse (mirroredIm);
        storeFloats (re + m - k - 3, mirroredRe);
        storeFloats (im + m - k - 3, mirroredIm);
    }
    // Bins 0, m/2 and m have a real Z of their own: exact values instead of the general formula.
    re[m / 2] = static_cast<float> (z[m]);
    im[m / 2] = static_cast<float> (-z[m + 4]);
    im[0] = 0.0f;
    im[m] = 0.0f;
}

/*  The same backwards, E = (Y[k] + conj Y[m−k]) / 2, W·O = (Y[k] − conj Y[m−k]) / 2,
    Z[k] = E + i·O, Z[m−k] = conj E + i·conj O, written with real and imaginary parts exchanged.
    The block of points m − k … m − k + 3 takes Z[m − k] from this k and the rest from the
    previous one. */
NIMBREL_VECTOR_CLONES_256
void splitInverse (const float* re, const float* im, const double* cosines, const double* sines, double* z, size_t m)
{
    Vec half;
    broadcast (half, 0.5);
    Points previous{}; // Z[m − k + 4 − l] of the previous k, parts exchanged
    for (size_t k = 0; k < m / 2; k += 4)
    {
        Vec ykr, yki, yjr, yji;
        loadFloats (ykr, re + k);
        loadFloats (yki, im + k);
        yki = -yki;
        loadFloats (yjr, re + m - k - 3);
        loadFloats (yji, im + m - k - 3); // conj Y[m−k]
        reverse (yjr);
        reverse (yji);
        const Vec er = half * (ykr + yjr), ei = half * (yki + yji);
        const Vec vr = half * (ykr - yjr), vi = half * (yki - yji); // W·O
        Vec wr, wi;
        load (wr, cosines + k);
        load (wi, sines + k);
        const Vec orr = wr * vr + wi * vi, oi = wr * vi - wi * vr; // conj W · (W·O)
        store (z + 2 * k, Points{ei + orr, er - oi});
        const Points mirrored{orr - ei, er + oi};
        if (k > 0)
        {
            Points block;
            mirror (block.re, mirrored.re, previous.re);
            mirror (block.im, mirrored.im, previous.im);
            store (z + 2 * (m - k), block);
        }
        previous = mirrored;
    }
    Points middle{}, block;
    middle.re[0] = -static_cast<double> (im[m / 2]);
    middle.im[0] = re[m / 2];
    mirror (block.re, middle.re, previous.re);
    mirror (block.im, middle.im, previous.im);
    store (z + m, block);
    const double y0 = re[0], ym = re[m];
    z[0] = 0.5 * (y0 - ym);
    z[4] = 0.5 * (y0 + ym);
}

} // namespace audiofft::stockham
