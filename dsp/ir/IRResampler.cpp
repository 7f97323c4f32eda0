#include "IRResampler.h"

#include <algorithm>
#include <cmath>

namespace QVT
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double sidelobeRatio = 3981.0717055349733; // 72 dB
constexpr double passBandEdge = 2.9845130209103035;  // 0.95 pi

/** Chebyshev polynomial of order N, valid on both sides of |y| = 1 (y > 0 here). */
double chebyshev (int order, double y)
{
    if (std::abs (y) <= 1.0)
        return std::cos (order * std::acos (y));
    return std::cosh (order * std::acosh (y));
}

// The hot loops are compiled for AVX-512, AVX2 and the baseline instruction set, and the loader
// picks the widest the processor offers (the package targets baseline x86-64). The sanitizer and
// fuzzing builds that instrument the loader's resolvers turn this off (CMakeLists.txt).
#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__)) &&                          \
    !defined(NIMBREL_NO_VECTOR_CLONES)
#define NIMBREL_RESAMPLER_CLONES __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#else
#define NIMBREL_RESAMPLER_CLONES
#endif

/** sum[m] = sum_{k = 1 ... kMax} spectrum[k] cos(k theta_m), theta_m = 2 pi m / points, for
    m = 0 ... count - 1. Each cosine follows from the previous one by a rotation, vectorised across
    m; every 256 steps the rotations restart from exact values, so rounding cannot build up. */
NIMBREL_RESAMPLER_CLONES
void cosineSums (const double* spectrum, int kMax, const double* cosines, const double* sines, int points, int count,
                 double* sum)
{
    constexpr int block = 256, restart = 256;
    double c[block], s[block], stepC[block], stepS[block], acc[block];
    for (int m0 = 0; m0 < count; m0 += block)
    {
        const int n = std::min (block, count - m0);
        for (int i = 0; i < n; ++i)
        {
            stepC[i] = cosines[m0 + i];
            stepS[i] = sines[m0 + i];
            acc[i] = 0.0;
        }
        for (int k0 = 1; k0 <= kMax; k0 += restart)
        {
            for (int i = 0; i < n; ++i) // cos and sin of k0 theta_m, exactly from the tables
            {
                const auto index = (size_t)(((long long)k0 * (m0 + i)) % points);
                c[i] = cosines[index];
                s[i] = sines[index];
            }
            const int kEnd = std::min (kMax, k0 + restart - 1);
            for (int k = k0; k <= kEnd; ++k)
            {
                const double weight = spectrum[k];
                for (int i = 0; i < n; ++i)
                {
                    acc[i] += weight * c[i];
                    const double nextC = c[i] * stepC[i] - s[i] * stepS[i];
                    s[i] = s[i] * stepC[i] + c[i] * stepS[i];
                    c[i] = nextC;
                }
            }
        }
        for (int i = 0; i < n; ++i)
            sum[m0 + i] = acc[i];
    }
}

/** The whole window at once: the frequency-sampled Chebyshev spectrum summed back into time,
    sum_k spectrum[k] cos(2 pi k m / (N + 1)) for every distance m from the centre. */
std::vector<double> chebyshevWindow (int N)
{
    const int points = N + 1;
    const double x0 = std::cosh (std::acosh (sidelobeRatio) / N);

    std::vector<double> spectrum ((size_t)N / 2 + 1);
    double spectrumSum = 0.0;
    for (int k = 1; k <= N / 2; ++k)
    {
        spectrum[(size_t)k] = chebyshev (N, x0 * std::cos (pi * k / points));
        spectrumSum += spectrum[(size_t)k];
    }
    const double denominator = 1.0 + 2.0 / sidelobeRatio * spectrumSum; // the centre's value: w(N/2) = 1

    std::vector<double> cosines ((size_t)points), sines ((size_t)points);
    for (int i = 0; i < points; ++i)
    {
        cosines[(size_t)i] = std::cos (2.0 * pi * i / points);
        sines[(size_t)i] = std::sin (2.0 * pi * i / points);
    }
    std::vector<double> sums ((size_t)N / 2 + 1);
    cosineSums (spectrum.data(), N / 2, cosines.data(), sines.data(), points, N / 2 + 1, sums.data());

    std::vector<double> w ((size_t)points);
    for (int n = 0; n <= N / 2; ++n)
    {
        const double value = (1.0 + 2.0 / sidelobeRatio * sums[(size_t)(N / 2 - n)]) / denominator;
        w[(size_t)n] = value;
        w[(size_t)(N - n)] = value;
    }
    return w;
}

/** sum[t] += scale * h[t], t < count. */
NIMBREL_RESAMPLER_CLONES
void addScaled (double* __restrict sum, const double* __restrict h, double scale, size_t count)
{
    for (size_t t = 0; t < count; ++t)
        sum[t] += scale * h[t];
}

/** output[g] = sum_j phase(r)[taps - 1 - j] * x[q - j] for g D = q U + r, where phase(r) is the
    r-th run of `taps` coefficients (last tap first) and samples before x[0] are silence. Eight
    independent partial sums per output: they fill the vector registers, and the additions
    overlap. */
NIMBREL_RESAMPLER_CLONES
void polyphaseOutputs (const double* bank, size_t taps, const float* x, size_t down, size_t up, float* output,
                       size_t outputLength)
{
    for (size_t g = 0; g < outputLength; ++g)
    {
        const size_t m = g * down, q = m / up;
        const double* a = bank + (m % up) * taps;
        if (q + 1 < taps) // the first outputs reach back before the start
        {
            double sum = 0.0;
            for (size_t i = taps - 1 - q; i < taps; ++i)
                sum += a[i] * (double)x[q + 1 + i - taps];
            output[g] = (float)sum;
            continue;
        }
        const float* b = x + (q + 1 - taps);
        double s[8] = {};
        size_t i = 0;
        for (; i + 8 <= taps; i += 8)
            for (size_t l = 0; l < 8; ++l)
                s[l] += a[i + l] * (double)b[i + l];
        for (; i < taps; ++i)
            s[0] += a[i] * (double)b[i];
        output[g] = (float)(((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7])));
    }
}
} // namespace

IRResampler::IRResampler() = default;
IRResampler::~IRResampler() = default;

double IRResampler::window (int n, int N)
{
    if (N <= 0)
        return 1.0;
    if (n < 0 || n > N)
        return 0.0;
    return chebyshevWindow (N)[(size_t)n];
}

std::vector<double> IRResampler::prototype (int factor, bool forInterpolation)
{
    factor = std::max (1, factor);
    const int N = 32 * factor;
    const double cutoff = factor == 1 ? pi : passBandEdge / factor;
    const double gain = forInterpolation ? factor * cutoff / pi : cutoff / pi;
    const auto w = chebyshevWindow (N);

    std::vector<double> h ((size_t)N + 1);
    for (int n = 0; n <= N; ++n)
    {
        const double arg = cutoff * (n - N / 2);
        const double sinc = std::abs (arg) <= 2.220446049250313e-16 ? 1.0 : std::sin (arg) / arg;
        h[(size_t)n] = gain * sinc * w[(size_t)n];
    }
    return h;
}

const IRResampler::Bank& IRResampler::bankFor (int downFactor, int upFactor)
{
    const int U = std::max (1, upFactor), D = std::max (1, downFactor);
    for (const auto& bank : banks)
        if (bank.down == D && bank.up == U)
            return bank;

    // The interpolator followed by the decimator, both at U times the base rate: one filter, their
    // convolution. A factor of 1 has no filter.
    const auto hU = U >= 2 ? prototype (U, true) : std::vector<double> (1, 1.0);
    const auto hD = D >= 2 ? prototype (D, false) : std::vector<double> (1, 1.0);
    std::vector<double> combined (hU.size() + hD.size() - 1, 0.0);
    for (size_t i = 0; i < hU.size(); ++i)
        addScaled (combined.data() + i, hD.data(), hU[i], hD.size());

    // Output g sits at m = g D on the fine grid; input k at k U. With m = q U + r, the output is
    // sum_j combined[j U + r] * x[q - j]: phase r's taps, stored last tap first so that the sum
    // runs forward over the input.
    auto& bank = banks[(size_t)nextBank];
    nextBank = (nextBank + 1) % (int)banks.size();
    bank.down = D;
    bank.up = U;
    bank.taps = (combined.size() + (size_t)U - 1) / (size_t)U;
    bank.coefficients.assign ((size_t)U * bank.taps, 0.0);
    for (size_t r = 0; r < (size_t)U; ++r)
        for (size_t j = 0; j < bank.taps && r + j * (size_t)U < combined.size(); ++j)
            bank.coefficients[r * bank.taps + bank.taps - 1 - j] = combined[r + j * (size_t)U];
    return bank;
}

void IRResampler::changeSampleRate (std::vector<float>& response, int downFactor, int upFactor)
{
    if (downFactor > maxFactor || upFactor > maxFactor)
        return;
    const int U = upFactor >= 2 ? upFactor : 1;
    const int D = downFactor >= 2 ? downFactor : 1;
    if (U == 1 && D == 1)
        return;

    const auto& bank = bankFor (D, U);
    std::vector<float> converted (response.size() * (size_t)U / (size_t)D);
    polyphaseOutputs (bank.coefficients.data(), bank.taps, response.data(), (size_t)D, (size_t)U, converted.data(),
                      converted.size());
    response = std::move (converted);
}

void IRResampler::convert (std::vector<float>& response, const StoredRateChoice& choice)
{
    if (!choice.convert)
        return;
    const double storedLength = (double)response.size();
    changeSampleRate (response, choice.downFactor, choice.upFactor);
    if (choice.secondDownFactor != 1 || choice.secondUpFactor != 1)
        changeSampleRate (response, choice.secondDownFactor, choice.secondUpFactor);

    // An approximate ratio is off by at most 0.005 %, which over a long tail is a few samples;
    // the response gets the length it has at the host's own rate. The samples added or dropped
    // lie in the faded end of the response.
    if (choice.approximate)
        response.resize ((size_t)std::floor (storedLength * choice.hostRate / choice.baseRate), 0.0f);
}

} // namespace QVT
