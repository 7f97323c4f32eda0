/*
 * Tests AudioFFT's real transform. It covers closed-form spectra of simple signals, a direct
 * double-precision DFT and round trip at every power-of-two size up to 65536, piecewise transforms
 * that must match whole ones exactly, the inverse's handling of the DC and Nyquist imaginary
 * parts, and re-initialisation that keeps results identical. forward allocates a half spectrum of
 * ComplexSize bins, and signal samples a function into floats.
 */
#include "AudioFFT.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>

using audiofft::AudioFFT;

namespace
{
struct Spectrum
{
    std::vector<float> re, im;
};

Spectrum forward (AudioFFT& fft, const std::vector<float>& x)
{
    // ComplexSize gives n/2 + 1 bins, the non-redundant half of a real signal's spectrum.
    Spectrum s{std::vector<float> (AudioFFT::ComplexSize (x.size())),
               std::vector<float> (AudioFFT::ComplexSize (x.size()))};
    fft.fft (x.data(), s.re.data(), s.im.data());
    return s;
}

std::vector<float> signal (size_t n, const std::function<double (size_t)>& f)
{
    std::vector<float> x (n);
    for (size_t j = 0; j < n; ++j)
        x[j] = static_cast<float> (f (j));
    return x;
}

// One closed-form case: x gives sample j of n, and expected gives the exact complex value of bin
// k.
struct KnownSpectrum
{
    const char* name;
    size_t n;
    std::function<double (size_t j, size_t n)> x;
    std::function<std::complex<double> (size_t k, size_t n)> expected;
};

class FFTKnownSpectra : public ::testing::TestWithParam<KnownSpectrum>
{
};
} // namespace

TEST (AudioFFT, complexSizeIsHalfPlusOne)
{
    // 8 samples give bins 0 to 4, and 2 samples give DC plus Nyquist.
    EXPECT_EQ (AudioFFT::ComplexSize (8), 5u);
    EXPECT_EQ (AudioFFT::ComplexSize (2), 2u);
}

TEST_P (FFTKnownSpectra, matchesClosedForm)
{
    const auto& c = GetParam();
    AudioFFT fft;
    fft.init (c.n);
    const auto s = forward (fft, signal (c.n, [&] (size_t j) { return c.x (j, c.n); }));
    for (size_t k = 0; k <= c.n / 2; ++k)
    {
        SCOPED_TRACE ("bin " + std::to_string (k));
        const auto e = c.expected (k, c.n);
        // The tolerance grows with the size, reaching 6.4e-3 at n = 64.
        EXPECT_NEAR (s.re[k], e.real(), 1e-4 * c.n);
        EXPECT_NEAR (s.im[k], e.imag(), 1e-4 * c.n);
    }
}

// The expectations use the forward kernel e^(−2πijk/n). One cycle of sine over 64 samples puts −32
// in bin 1's imaginary part. An impulse at sample 3 gives unit magnitude with phase −2π·3k/16. The
// alternating signal puts all 8 in bin 4, the Nyquist bin. Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P (
    Signals, FFTKnownSpectra,
    ::testing::Values (KnownSpectrum{"impulse", 8, [] (size_t j, size_t) { return j == 0 ? 1.0 : 0.0; },
                                     [] (size_t, size_t) { return std::complex<double> (1.0, 0.0); }},
                       KnownSpectrum{"constant", 8, [] (size_t, size_t) { return 1.0; },
                                     [] (size_t k, size_t) { return std::complex<double> (k == 0 ? 8.0 : 0.0, 0.0); }},
                       KnownSpectrum{"alternating", 8, [] (size_t j, size_t) { return j % 2 == 0 ? 1.0 : -1.0; },
                                     [] (size_t k, size_t) { return std::complex<double> (k == 4 ? 8.0 : 0.0, 0.0); }},
                       KnownSpectrum{"cosine", 64, [] (size_t j, size_t n) { return std::cos (2.0 * M_PI * j / n); },
                                     [] (size_t k, size_t n)
                                     { return std::complex<double> (k == 1 ? n / 2.0 : 0.0, 0.0); }},
                       KnownSpectrum{"sine", 64, [] (size_t j, size_t n) { return std::sin (2.0 * M_PI * j / n); },
                                     [] (size_t k, size_t n)
                                     { return std::complex<double> (0.0, k == 1 ? -(n / 2.0) : 0.0); }},
                       KnownSpectrum{"delayedImpulse", 16, [] (size_t j, size_t) { return j == 3 ? 1.0 : 0.0; },
                                     [] (size_t k, size_t n) { return std::polar (1.0, -2.0 * M_PI * 3.0 * k / n); }}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Random input against a direct double-precision DFT, and the round trip, for every size from
// 2 to 65536 through one object (so re-initialisation with another size is covered too). Large
// sizes check a spread of bins, each still computed directly.
TEST (AudioFFT, matchesDirectDftAndInvertsForAllSizes)
{
    AudioFFT fft;
    for (size_t n = 2; n <= 65536; n *= 2)
    {
        SCOPED_TRACE ("N = " + std::to_string (n));
        const auto x = nimbrel::test::noise (n, static_cast<unsigned> (n));
        fft.init (n);
        const auto s = forward (fft, x);

        // Every bin is checked up to n = 1024; above that, about 256 bins are. At n = 2048 the
        // step is 9, so k runs 0, 9, …, 1017, then the update jumps to 1024 so Nyquist is always
        // checked, and the next step ends the loop.
        const size_t binStep = n <= 1024 ? 1 : n / 256 + 1;
        // The allowed error grows as √n: 2e-6·256 + 1e-6 ≈ 5.1e-4 at n = 65536.
        const double tolerance = 2e-6 * std::sqrt (static_cast<double> (n)) + 1e-6;
        for (size_t k = 0; k <= n / 2; k = (k + binStep > n / 2 && k < n / 2) ? n / 2 : k + binStep)
        {
            std::complex<double> expected;
            for (size_t j = 0; j < n; ++j)
                expected += static_cast<double> (x[j]) * std::polar (1.0, -2.0 * M_PI * double ((j * k) % n) / n);
            ASSERT_NEAR (s.re[k], expected.real(), tolerance) << "bin " << k;
            ASSERT_NEAR (s.im[k], expected.imag(), tolerance) << "bin " << k;
        }
        // A real input's DC and Nyquist bins must have imaginary parts of exactly zero.
        EXPECT_EQ (s.im[0], 0.0f);
        EXPECT_EQ (s.im[n / 2], 0.0f);

        std::vector<float> back (n);
        fft.ifft (back.data(), s.re.data(), s.im.data());
        // Recovering the input within 1e-6 shows that ifft includes the 1/n scaling.
        for (size_t j = 0; j < n; ++j)
            ASSERT_NEAR (back[j], x[j], 1e-6) << "sample " << j;
    }
}

// A transform spread over pieces may find its shared scratch, its input and its output used by
// other transforms between them: only the state carries it. With all three overwritten between
// pieces, the pieces still give the whole transforms' floats exactly, at every size (even and odd
// counts of stages, with and without the fused first stages).
TEST (AudioFFT, piecesMatchWholeTransformsWhileTheirBuffersAreReused)
{
    // NaN spreads through any arithmetic, so a piece that reads an overwritten buffer cannot still
    // produce the exact expected floats.
    const float garbage = std::nanf ("");
    for (size_t n = 2; n <= 65536; n *= 2)
    {
        SCOPED_TRACE ("N = " + std::to_string (n));
        std::vector<double> scratch (n);
        AudioFFT whole, forwardPieces, inversePieces; // the two share the scratch
        whole.init (n);
        forwardPieces.init (n, scratch.data());
        inversePieces.init (n, scratch.data());
        const auto x = nimbrel::test::noise (n, static_cast<unsigned> (n) + 1);
        const auto expected = forward (whole, x);
        std::vector<float> expectedBack (n);
        whole.ifft (expectedBack.data(), expected.re.data(), expected.im.data());

        auto input = x;
        Spectrum s{std::vector<float> (n / 2 + 1), std::vector<float> (n / 2 + 1)};
        // The inverse pieces start from a copy of the expected spectrum, the same one whole.ifft
        // turned into expectedBack.
        auto spectrum = expected;
        std::vector<float> back (n);
        const size_t pieceCount = forwardPieces.pieceCount();
        for (size_t piece = 0; piece < pieceCount; ++piece)
        {
            forwardPieces.fftPiece (piece, input.data(), s.re.data(), s.im.data());
            inversePieces.ifftPiece (piece, back.data(), spectrum.re.data(), spectrum.im.data());
            // Nothing is overwritten after the last piece, so the outputs survive for the
            // comparison.
            if (piece + 1 == pieceCount)
                break;
            std::fill (scratch.begin(), scratch.end(), static_cast<double> (garbage));
            for (auto* buffer : {&input, &s.re, &s.im, &spectrum.re, &spectrum.im, &back})
                std::fill (buffer->begin(), buffer->end(), garbage);
        }
        // Vector equality demands exact float equality, not closeness.
        EXPECT_EQ (s.re, expected.re);
        EXPECT_EQ (s.im, expected.im);
        EXPECT_EQ (back, expectedBack);
    }
}

TEST (AudioFFT, inverseIgnoresImaginaryPartsOfDcAndNyquist)
{
    AudioFFT fft;
    fft.init (16);
    const auto x = nimbrel::test::noise (16, 7);
    auto s = forward (fft, x);
    // A real signal cannot have these parts; setting them checks that the inverse discards them
    // rather than folding them into the output.
    s.im[0] = 123.0f;
    s.im[8] = -45.0f;
    std::vector<float> back (16);
    fft.ifft (back.data(), s.re.data(), s.im.data());
    for (size_t j = 0; j < 16; ++j)
        EXPECT_NEAR (back[j], x[j], 1e-6);
}

// Transforms of one size share their tables: one outliving the others, or built after them,
// still gives the same floats.
TEST (AudioFFT, reinitialisingKeepsResultsIdentical)
{
    AudioFFT fft;
    const auto x = nimbrel::test::noise (1024, 3);
    fft.init (1024);
    const auto first = forward (fft, x);
    fft.init (1024);
    EXPECT_EQ (forward (fft, x).re, first.re);
    fft.init (64);
    fft.init (1024);
    const auto rebuilt = forward (fft, x);
    EXPECT_EQ (rebuilt.re, first.re);
    EXPECT_EQ (rebuilt.im, first.im);

    auto other = std::make_unique<AudioFFT>();
    other->init (1024);
    // fft moves off size 1024 while other still uses that size, so other's results must not
    // change.
    fft.init (0);
    EXPECT_EQ (forward (*other, x).re, first.re);
    AudioFFT later;
    later.init (1024);
    // later was built while other was alive, and other is destroyed before later transforms, so
    // later must not depend on other's lifetime.
    other.reset();
    EXPECT_EQ (forward (later, x).im, first.im);
}
