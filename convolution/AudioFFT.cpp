#include "AudioFFT.h"
#include "StockhamKernels.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

namespace audiofft
{
/*  With m = N/2 and z[j] = x[2j] + i·x[2j+1], the complex transform with the positive exponent
    gives Z[k] = sum z[j]·e^(2πijk/m); the split step turns it into the half spectrum. The inverse
    runs the split step backwards and the complex transform with the negative exponent, which is
    the positive one with the real and imaginary parts exchanged.

    The complex transform is a Stockham (self-sorting) decimation in frequency: each radix-4
    stage reads one buffer and writes the other in natural order, so there is no bit-reversal
    pass with its cache-hostile scattered writes. The loops are in StockhamKernels. */

namespace
{
// Below this many points the vector stages do not fit: a direct DFT serves.
constexpr size_t minVectorPoints = 16;

void addTwiddles (std::vector<double>& w, size_t n, size_t p, size_t r, size_t cosine, size_t sine)
{
    const double angle = 2.0 * M_PI * static_cast<double> (r * p) / static_cast<double> (n);
    w[cosine] = std::cos (angle);
    w[sine] = std::sin (angle);
}

std::shared_ptr<const AudioFFT::Tables> buildTables (size_t newSize)
{
    auto tables = std::make_shared<AudioFFT::Tables>();
    auto& w = tables->w;
    const size_t m = newSize / 2;
    if (m < minVectorPoints)
    {
        w.resize (2 * newSize);
        for (size_t t = 0; t < newSize; ++t)
            addTwiddles (w, newSize, t, 1, t, newSize + t);
        return tables;
    }
    size_t stride = 1;
    for (size_t n = m; n >= 4; n /= 4, stride *= 4)
    {
        const size_t quarter = n / 4;
        const size_t base = w.size();
        tables->stages.push_back ({n, stride, base, n == 8});
        w.resize (base + 6 * quarter);
        // The first two stages run along p, four at a time, and take their twiddles in blocks of
        // four p; the others broadcast those of one p.
        const bool blocks = stockham::twiddlesInBlocks (stride, quarter);
        for (size_t p = 0; p < quarter; ++p)
            for (size_t r = 1; r <= 3; ++r)
            {
                const size_t cosine =
                    blocks ? base + 6 * (p - p % 4) + 8 * (r - 1) + p % 4 : base + 6 * p + 2 * (r - 1);
                addTwiddles (w, n, p, r, cosine, cosine + (blocks ? 4 : 1));
            }
    }
    const size_t nc = newSize / 4;
    tables->splitCosines = w.size();
    tables->splitSines = w.size() + m / 2;
    w.resize (w.size() + m);
    for (size_t k = 0; k < m / 2; ++k)
    {
        w[tables->splitCosines + k] = std::cos (2.0 * M_PI * static_cast<double> (k) / static_cast<double> (newSize));
        w[tables->splitSines + k] =
            std::cos (2.0 * M_PI * static_cast<double> (nc - k) / static_cast<double> (newSize));
    }
    return tables;
}

// Many convolvers of one size in one process: their tables are computed and held once.
std::shared_ptr<const AudioFFT::Tables> sharedTables (size_t newSize)
{
    static std::mutex lock;
    static std::map<size_t, std::weak_ptr<const AudioFFT::Tables>> cache;
    std::lock_guard<std::mutex> hold (lock);
    auto& entry = cache[newSize];
    auto tables = entry.lock();
    if (tables == nullptr)
        entry = tables = buildTables (newSize);
    return tables;
}
} // namespace

void AudioFFT::init (size_t newSize, double* sharedScratch, double* sharedState)
{
    if (sharedScratch == nullptr)
        sharedState = nullptr;
    if (newSize == size && (sharedScratch == nullptr ? scratch == ownScratch.data() : scratch == sharedScratch) &&
        (sharedState == nullptr ? state == ownState.data() : state == sharedState))
        return;

    size = newSize;
    tables = newSize == 0 ? nullptr : sharedTables (newSize);
    w = tables != nullptr ? tables->w.data() : nullptr;
    if (sharedState != nullptr || newSize == 0)
        std::vector<double>().swap (ownState); // frees it, which assigning {} would not
    else
        ownState.assign (newSize, 0.0);
    state = sharedState != nullptr ? sharedState : ownState.data();
    if (sharedScratch != nullptr || newSize == 0)
        std::vector<double>().swap (ownScratch);
    else
        ownScratch.assign (newSize, 0.0);
    scratch = sharedScratch != nullptr ? sharedScratch : ownScratch.data();
}

void AudioFFT::runStage (size_t index, const double* from, double* to) const
{
    const auto& stage = tables->stages[index];
    if (stage.radix8)
    {
        stockham::radix4Stage (from, to, w + stage.twiddles, 8, stage.stride);
        stockham::radix2StageInPlace (to, size / 2);
    }
    else if (stage.stride == 1)
        stockham::firstRadix4Stage (from, to, w + stage.twiddles, stage.length);
    else
        stockham::radix4Stage (from, to, w + stage.twiddles, stage.length, stage.stride);
}

// Y[k] = sum x[j]·e^(−2πijk/N) straight from the samples in the state.
void AudioFFT::directForward (float* re, float* im) const
{
    const double* cosines = w;
    const double* sines = w + size;
    for (size_t k = 0; k <= size / 2; ++k)
    {
        double sumRe = 0.0, sumIm = 0.0;
        for (size_t j = 0; j < size; ++j)
        {
            sumRe += state[j] * cosines[(j * k) % size];
            sumIm -= state[j] * sines[(j * k) % size];
        }
        re[k] = static_cast<float> (sumRe);
        im[k] = static_cast<float> (sumIm);
    }
    im[0] = 0.0f;
    im[size / 2] = 0.0f;
}

// x[j] = (Y[0] + (−1)^j·Y[N/2] + 2·sum over 0 < k < N/2 of Re (Y[k]·e^(2πijk/N))) / N, with
// the bins in the state as re[0 … N/2], then im[1 … N/2 − 1].
void AudioFFT::directInverse (float* data) const
{
    const double* cosines = w;
    const double* sines = w + size;
    for (size_t j = 0; j < size; ++j)
    {
        double sum = state[0] + (j % 2 == 0 ? state[size / 2] : -state[size / 2]);
        for (size_t k = 1; k < size / 2; ++k)
            sum += 2.0 * (state[k] * cosines[(j * k) % size] - state[size / 2 + k] * sines[(j * k) % size]);
        data[j] = static_cast<float> (sum / static_cast<double> (size));
    }
}

/*  The forward transform's piece 0 reads the samples through its first two stages (one pass
    where the fused kernel fits); each later piece runs the next two stages, and the last one
    also the split step. The inverse's piece 0 is the split step (and the first stage, when the
    rest pair up that way); each later piece runs two stages (the first, with the fused pair,
    three), the last of all writing the samples. Both have floor (S/2) + 1 pieces for S stages,
    and between pieces the transform lies in the state with the scratch free. */
size_t AudioFFT::pieceCount() const
{
    if (size == 0)
        return 0;
    return tables->stages.empty() ? 2 : tables->stages.size() / 2 + 1;
}

// Stages first … last − 1, from the state through the scratch and back; returns where the last
// one left the points.
const double* AudioFFT::runStages (size_t first, size_t last)
{
    const double* from = state;
    double* to = scratch;
    for (size_t index = first; index < last; ++index)
    {
        runStage (index, from, to);
        from = to;
        to = (to == scratch) ? state : scratch;
    }
    return from;
}

// The first two stages from the samples into the state, through the scratch where the fused
// kernel does not fit.
void AudioFFT::firstTwoStages (const float* data)
{
    const size_t m = size / 2;
    const double* first = w + tables->stages[0].twiddles;
    if (fusedFirstStages (true))
    {
        stockham::firstRadix16StageFromSamples (data, state, first, w + tables->stages[1].twiddles, m);
        return;
    }
    stockham::firstRadix4StageFromSamples (data, scratch, first, m);
    runStage (1, scratch, state);
}

void AudioFFT::fftPiece (size_t piece, const float* data, float* re, float* im)
{
    const size_t m = size / 2;
    if (m < minVectorPoints)
    {
        if (piece == 0)
            std::copy (data, data + size, state);
        else
            directForward (re, im);
        return;
    }
    if (piece == 0)
    {
        firstTwoStages (data);
        return;
    }
    const size_t stages = tables->stages.size();
    const double* result = runStages (std::min (2 * piece, stages), std::min (2 * piece + 2, stages));
    if (piece + 1 == pieceCount())
        stockham::splitForward (result, w + tables->splitCosines, w + tables->splitSines, re, im, m);
}

void AudioFFT::ifftPiece (size_t piece, float* data, const float* re, const float* im)
{
    const size_t m = size / 2;
    if (m < minVectorPoints)
    {
        if (piece == 0)
        {
            // im[0] and im[m] are not read: the bins fit in N doubles.
            std::copy (re, re + m + 1, state);
            std::copy (im + 1, im + m, state + m + 1);
        }
        else
            directInverse (data);
        return;
    }
    // With the fused first pair, or an odd count of stages, the pieces after the first run stages
    // 2i − 1 and 2i (piece 1 with the fused pair also stage 0, piece 0 otherwise); else stages
    // 2i − 2 and 2i − 1.
    const size_t stages = tables->stages.size();
    const bool fused = fusedFirstStages (false);
    const bool oddPairs = fused || stages % 2 == 1;
    const double* cosines = w + tables->splitCosines;
    const double* sines = w + tables->splitSines;
    if (piece == 0)
    {
        if (oddPairs && !fused)
        {
            stockham::splitInverse (re, im, cosines, sines, scratch, m);
            runStage (0, scratch, state);
        }
        else
            stockham::splitInverse (re, im, cosines, sines, state, m);
        return;
    }
    const bool last = piece + 1 == pieceCount();
    if (fused && piece == 1)
    {
        stockham::firstRadix16Stage (state, scratch, w + tables->stages[0].twiddles, w + tables->stages[1].twiddles, m);
        if (last)
            finishInverse (scratch, data);
        else
            runStage (2, scratch, state);
        return;
    }
    const size_t first = oddPairs ? 2 * piece - 1 : 2 * piece - 2;
    const double* result = runStages (first, std::min (first + 2, stages) - (last ? 1 : 0));
    if (last)
        finishInverse (result, data);
}

bool AudioFFT::fusedFirstStages (bool fromSamples) const
{
    const size_t m = size / 2;
    return m >= stockham::minRadix16Points &&
           m <= (fromSamples ? stockham::maxRadix16PointsFromSamples : stockham::maxRadix16Points);
}

// The inverse's last stage, from `points` to the samples.
void AudioFFT::finishInverse (const double* points, float* data)
{
    const size_t m = size / 2;
    const double scale = 2.0 / static_cast<double> (size);
    const auto& stage = tables->stages.back();
    if (stage.radix8)
    {
        double* other = points == state ? scratch : state; // free: the points are in `points`
        stockham::radix4Stage (points, other, w + stage.twiddles, 8, stage.stride);
        stockham::radix2StageToSwappedSamples (other, scale, data, m);
    }
    else
        stockham::lastRadix4StageToSwappedSamples (points, scale, data, m);
}

void AudioFFT::fft (const float* data, float* re, float* im)
{
    for (size_t piece = 0; piece < pieceCount(); ++piece)
        fftPiece (piece, data, re, im);
}

void AudioFFT::ifft (float* data, const float* re, const float* im)
{
    for (size_t piece = 0; piece < pieceCount(); ++piece)
        ifftPiece (piece, data, re, im);
}

} // namespace audiofft
