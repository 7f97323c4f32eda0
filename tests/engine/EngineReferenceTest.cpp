// The engine's output against the whole signal path written out plainly in double precision:
// direct-form filters from the textbook formulas and direct convolution with the stored responses.

#include "EngineRig.h"
#include "ir/ImpulseResponses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
using namespace nimbrel::test;

constexpr double pi = 3.141592653589793;
constexpr double rate = 48000.0;
constexpr double trim = 1.024911;

/** y[n] = (b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]) / a0 */
std::vector<double> directForm (const std::vector<double>& x, const double (&b)[3], const double (&a)[3])
{
    std::vector<double> y (x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        y[n] = (b[0] * x[n] + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2) / a[0];
        x2 = x1, x1 = x[n], y2 = y1, y1 = y[n];
    }
    return y;
}

std::vector<double> convolve (const std::vector<double>& x, const std::vector<double>& h, size_t outLength)
{
    std::vector<double> y (outLength, 0.0);
    for (size_t k = 0; k < x.size() && k < outLength; ++k)
    {
        if (x[k] == 0.0)
            continue;
        const size_t end = std::min (outLength, k + h.size());
        for (size_t n = k; n < end; ++n)
            y[n] += x[k] * h[n - k];
    }
    return y;
}

std::vector<double> widen (const QVT::IR::Table& t)
{
    return {t.data, t.data + t.length};
}

// The wet equaliser as the three analogue-style prototypes it is made from.
std::vector<double> wetTone (std::vector<double> x)
{
    {
        const double w = 2 * pi * 53.9 / rate, A = 1.2838077704724755, alpha = std::sin (w) / 1.42;
        const double k = 2 * std::sqrt (A) * alpha, c = std::cos (w);
        // Low shelf boost B(z)/A(z); the section is its inverse A(z)/B(z).
        const double b[3] = {A * ((A + 1) - (A - 1) * c + k), 2 * A * ((A - 1) - (A + 1) * c),
                             A * ((A + 1) - (A - 1) * c - k)};
        const double a[3] = {(A + 1) + (A - 1) * c + k, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - k};
        x = directForm (x, a, b);
    }
    {
        const double w = 2 * pi * 129.0 / rate, A = 1.9386526359522074, alpha = std::sin (w) / 0.68;
        const double b[3] = {1 + alpha * A, -2 * std::cos (w), 1 - alpha * A};
        const double a[3] = {1 + alpha / A, -2 * std::cos (w), 1 - alpha / A};
        x = directForm (x, a, b);
    }
    {
        const double w = 2 * pi * 1560.0 / rate, s = std::sin (w), c = std::cos (w);
        const double b[3] = {10 * (1 + c) + s, s - 10 * (1 + c), 0};
        const double a[3] = {s + 1 + c, s - 1 - c, 0};
        x = directForm (x, b, a);
    }
    return x;
}

TEST (EngineReference, stereoOutputMatchesThePlainSignalPath)
{
    // Two short bursts: one in the first block after preparation, which must be reverberated at
    // full level already, one a second later. The bass cut is moved off its default to check
    // its frequency mapping.
    const size_t length = 62400, secondBurst = 50400, burst = 64;
    const float bassCut = 0.5f;
    std::vector<double> x[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        x[ch].assign (length, 0.0);
        auto a = noise<double> (burst, 11u + (uint32_t)ch, 0.5), b = noise<double> (burst, 23u + (uint32_t)ch, 0.5);
        std::copy (a.begin(), a.end(), x[ch].begin());
        std::copy (b.begin(), b.end(), x[ch].begin() + (long)secondBurst);
    }

    EngineRig engine;
    engine->parameterChanged (QVT::Parameters::damper, 0.0f); // shortest tail, chosen before the first preparation
    engine.prepare (rate, 512);
    engine->parameterChanged (QVT::Parameters::bassCut, bassCut);
    Channels<double> audio{x[0], x[1]};
    engine.process (audio, 300);

    // Input: mono sum, trimmed, rounded to float, bass-cut.
    std::vector<double> mono (length);
    for (size_t n = 0; n < length; ++n)
        mono[n] = (double)(float)((x[0][n] / 2 + x[1][n] / 2) * trim);
    const double f = 990.0 * bassCut + 10.0, w = 2 * pi * f / rate, alpha = std::sin (w) / std::sqrt (2.0);
    const double hb[3] = {(1 + std::cos (w)) / 2, -(1 + std::cos (w)), (1 + std::cos (w)) / 2};
    const double ha[3] = {1 + alpha, -2 * std::cos (w), 1 - alpha};
    auto convIn = directForm (mono, hb, ha);
    for (auto& v : convIn)
        v = std::abs (v) < 1e-30 ? 0.0 : (double)(float)v;

    const auto tail = widen (QVT::IR::tail (48000, 0));
    const double mix = (double)QVT::Parameters::describe (QVT::Parameters::mix).defaultValue,
                 gain[2] = {(double)std::pow (10.0f, -0.325059f / 20.0f), 1.0};
    const double rateGain = 0.6894455931709226;

    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE ("channel " + std::to_string (ch));
        const auto response = convolve (widen (QVT::IR::earlyReflections (48000, ch)), tail, 4800 + tail.size() - 1);
        auto reverb = convolve (convIn, response, length);
        for (auto& v : reverb)
            v *= 0.014;
        const auto wet = wetTone (reverb);

        double peak = 0, worst = 0;
        size_t worstAt = 0;
        for (size_t n = 0; n < length; ++n)
        {
            const double wetPart = trim * mix * wet[n] * gain[ch] * rateGain;
            const double expected = trim * trim * (1 - mix) * x[ch][n] + wetPart;
            peak = std::max (peak, std::abs (wetPart));
            if (std::abs (audio[(size_t)ch][n] - expected) > worst)
                worst = std::abs (audio[(size_t)ch][n] - expected), worstAt = n;
        }
        EXPECT_GT (peak, 1e-3);
        EXPECT_LT (worst, 1e-6 * peak) << "at sample " << worstAt << ", peak " << peak;
    }
}

} // namespace

//==============================================================================
// Damper switches against the same path with the slots written out: every switch starts a new
// "life" of a slot, which hears the input from the switch on, is faded in at its output (silent
// for 0.1 s, then up over a second) and, once replaced, keeps its input for 0.12 s, fades it out
// over a second and is heard until it has rung out. The long convolutions of the reference run
// through a plain double-precision transform, exact to far below the tolerance.

using Complex = std::complex<double>;

void transform (std::vector<Complex>& a, bool inverse)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    std::vector<Complex> twiddle (n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        twiddle[k] = std::polar (1.0, (inverse ? 2.0 : -2.0) * pi * (double)k / (double)n);
    for (size_t len = 2; len <= n; len <<= 1)
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                const Complex u = a[i + k], v = a[i + k + len / 2] * twiddle[k * (n / len)];
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    if (inverse)
        for (auto& v : a)
            v /= (double)n;
}

// The first outLength samples of a * b.
std::vector<double> fastConvolve (const std::vector<double>& a, const std::vector<double>& b, size_t outLength)
{
    size_t n = 1;
    while (n < a.size() + b.size())
        n <<= 1;
    // a in the real part, b in the imaginary part: one transform gives both spectra.
    std::vector<Complex> z (n);
    for (size_t i = 0; i < a.size(); ++i)
        z[i].real (a[i]);
    for (size_t i = 0; i < b.size(); ++i)
        z[i].imag (b[i]);
    transform (z, false);
    std::vector<Complex> product (n);
    for (size_t k = 0; k < n; ++k)
    {
        const Complex zk = z[k], zn = std::conj (z[(n - k) % n]);
        product[k] = (zk + zn) * 0.5 * ((zk - zn) * Complex (0.0, -0.5));
    }
    transform (product, true);
    std::vector<double> y (outLength, 0.0);
    for (size_t i = 0; i < std::min (outLength, n); ++i)
        y[i] = product[i].real();
    return y;
}

TEST (EngineReference, randomDamperChangesMatchTheSlotsWrittenOut)
{
    const double wait = 49152; // the engine waits about this many samples without changes
    const float bassCut = 0.1f, mix = 0.166f;
    const size_t tenth = 4800;

    // Changes: mostly just past the wait, so that each one switches and most of the ring sounds
    // at once, some within it, so that only the last of them is switched to. Eleven switches
    // bring the first slot round again.
    struct Change
    {
        size_t at;
        int value;
    };
    std::vector<Change> changes;
    uint32_t state = 99u;
    auto random = [&state] (uint32_t range)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    const int preparedTail = 2;
    size_t at = 30000;
    int value = preparedTail, switches = 0;
    while (switches < 11)
    {
        int next = (int)random (9);
        value = next >= value ? next + 1 : next;
        changes.push_back ({at, value});
        if (random (4) == 0)
        {
            at += 9600 + random (30000); // within the wait
        }
        else
        {
            at += (size_t)wait + 1000 + random (2000); // just past it
            ++switches;
        }
    }
    const size_t fullLength = at + 72000;

    const auto x = noise<double> (fullLength, 5), y = noise<double> (fullLength, 6);

    // The convolution input, as in the test above.
    std::vector<double> mono (fullLength);
    for (size_t n = 0; n < fullLength; ++n)
        mono[n] = (double)(float)((x[n] / 2 + y[n] / 2) * trim);
    const double f = 990.0 * (double)bassCut + 10.0, w = 2 * pi * f / rate, alpha = std::sin (w) / std::sqrt (2.0);
    const double hb[3] = {(1 + std::cos (w)) / 2, -(1 + std::cos (w)), (1 + std::cos (w)) / 2};
    const double ha[3] = {1 + alpha, -2 * std::cos (w), 1 - alpha};
    auto convIn = directForm (mono, hb, ha);
    for (auto& v : convIn)
        v = std::abs (v) < 1e-30 ? 0.0 : (double)(float)v;

    // Responses per channel and tail, made when first needed.
    std::vector<double> responses[2][10];
    auto response = [&] (int ch, int tail) -> const std::vector<double>&
    {
        auto& r = responses[ch][tail];
        if (r.empty())
        {
            const auto early = widen (QVT::IR::earlyReflections (48000, ch));
            const auto t = widen (QVT::IR::tail (48000, tail));
            r = fastConvolve (early, t, early.size() + t.size() - 1);
        }
        return r;
    };
    auto tailLength = [] (int tail) { return (double)QVT::IR::tail (48000, tail).length; };

    const double gain[2] = {(double)std::pow (10.0f, -0.325059f / 20.0f), 1.0};
    const double rateGain = 0.6894455931709226;

    for (const int block : {1, 64, 1000})
    {
        SCOPED_TRACE ("blocks of " + std::to_string (block));
        const auto b = (size_t)block;
        // Single samples cost the most: the first few changes, and the ring of the rest, suffice.
        const size_t length = block == 1 ? changes[5].at + 48000 : fullLength;

        // The engine, noting when the slot in use changes: a switch starts with the next block.
        struct Life
        {
            size_t start, replaced, end;
            int tail;
        };
        std::vector<Life> lives{{0, length, length, preparedTail}};
        EngineRig engine;
        engine->parameterChanged (2, (float)lives[0].tail);
        engine.prepare (rate, block);
        engine->parameterChanged (0, 1.0f);
        engine->parameterChanged (1, bassCut);
        engine->parameterChanged (3, 0.0f);
        engine->parameterChanged (4, mix);
        Channels<double> audio{x, y};
        int sent = preparedTail, slot = engine->getCurrentSlot();
        size_t nextChange = 0, sentAt = 0;
        for (size_t start = 0; start < length; start += b)
        {
            while (nextChange < changes.size() && changes[nextChange].at < start + b)
            {
                sent = changes[nextChange++].value;
                sentAt = start;
                engine->parameterChanged (2, (float)sent);
            }
            const size_t n = std::min (b, length - start);
            engine.process (audio, start, n);
            if (engine->getCurrentSlot() == slot)
                continue;
            slot = engine->getCurrentSlot();
            // The switch falls where the wait, counted in samples from the last change, ends:
            // the engine splits the block there.
            const size_t s = sentAt + (size_t)wait;
            ASSERT_TRUE (s > start && s <= start + n) << "switch at " << s << " in the block at " << start;
            auto& old = lives.back();
            old.replaced = s;
            // A replaced slot is run while its remaining time lasts: the rest of this block, then
            // whole blocks.
            const int remaining =
                (int)(std::max (tailLength (old.tail), tailLength (sent)) + rate + 1.2 * (double)tenth);
            const size_t rest = start + n - s;
            old.end = std::min (length, start + n + ((size_t)remaining - rest + b - 1) / b * b);
            lives.push_back ({s, length, length, sent});
        }
        ASSERT_GE (lives.size(), block == 1 ? 3u : 12u) << "the ring must come round";

        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE ("channel " + std::to_string (ch));
            std::vector<double> reverb (length, 0.0);
            for (size_t j = 0; j < lives.size(); ++j)
            {
                const auto& life = lives[j];
                // The slot's input: from its start, and once replaced, faded out.
                const size_t inputEnd = std::min (life.end, life.replaced + (size_t)(1.2 * (double)tenth) + 48001);
                std::vector<double> input (inputEnd - life.start);
                for (size_t n = life.start; n < inputEnd; ++n)
                {
                    float g = 1.0f;
                    if (n >= life.replaced)
                    {
                        const auto position = (float)((-1.2 * (double)tenth + (double)(n - life.replaced)) / rate);
                        g = position < 0.0f ? 1.0f : (position <= 1.0f ? 1.0f - position : 0.0f);
                    }
                    input[n - life.start] = (double)(g * (float)convIn[n]);
                }
                const auto out = fastConvolve (input, response (ch, life.tail), life.end - life.start);
                for (size_t n = life.start; n < life.end; ++n)
                {
                    // The slot in use is faded in from silence; the one prepared is not.
                    double g = 1.0;
                    if (j > 0 && n < life.replaced)
                        g = std::clamp (((double)(n - life.start) - (double)tenth) / rate, 0.0, 1.0);
                    reverb[n] += g * out[n - life.start] * 0.014;
                }
            }
            const auto wet = wetTone (reverb);

            const auto& dry = ch == 0 ? x : y;
            double peak = 0, worst = 0;
            size_t worstAt = 0;
            for (size_t n = 0; n < length; ++n)
            {
                const double wetPart = trim * (double)mix * wet[n] * gain[ch] * rateGain;
                const double expected = trim * trim * (1 - (double)mix) * dry[n] + wetPart;
                peak = std::max (peak, std::abs (wetPart));
                if (std::abs (audio[(size_t)ch][n] - expected) > worst)
                    worst = std::abs (audio[(size_t)ch][n] - expected), worstAt = n;
            }
            EXPECT_GT (peak, 1e-3);
            EXPECT_LT (worst, 1e-6 * peak) << "at sample " << worstAt << ", peak " << peak;
        }
    }
}
