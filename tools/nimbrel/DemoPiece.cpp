/*
 * Synthesises the demo piece sample by sample from simple recipes. A seeded Noise generator feeds
 * the snare, hi-hat and plucked-string sounds, a pitch-gliding sine makes the kick, and a sawtooth
 * through three Resonator formant filters makes the vowel. Each recipe returns a mono vector,
 * which addPanned mixes into a stereo buffer at a sample offset. synthesiseDemoPiece lays out the
 * timeline and scales the result. Every noisy sound draws from one shared Noise instance, so the
 * order of the calls is part of what fixes the output.
 */
#include "DemoPiece.h"

#include <cmath>
#include <vector>

namespace QVT::Cli
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// A fixed-seed generator, so the piece is identical on every run and machine.
class Noise
{
public:
    explicit Noise (uint32_t seed) : state (seed) {}
    float next() noexcept
    {
        // Each call advances a 32-bit linear congruential state, and the update relies on unsigned
        // overflow wrapping around.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits (0 to 16777215) divided by 8388608 give 0 to just under 2, so the result
        // lies in [-1, 1); for example, a shifted value of 8388608 yields exactly 0.
        return (float)((double)(state >> 8) / 8388608.0 - 1.0);
    }

private:
    uint32_t state;
};

// Adds a mono sound into both channels with a constant-power pan (-1 left .. 1 right).
void addPanned (juce::AudioBuffer<float>& out, const std::vector<float>& sound, int start, float pan)
{
    // Pan -1 gives angle 0 (gains 1 and 0, left only). Pan 0 gives a quarter pi (both gains about
    // 0.707, so the summed power stays 1). Pan 1 gives half pi (right only).
    auto angle = (pan + 1.0f) * 0.25f * juce::MathConstants<float>::pi;
    const float gains[] = {std::cos (angle), std::sin (angle)};
    // Writes channels 0 and 1, so out needs at least two channels, and samples that would land
    // past the buffer's end are dropped.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < (int)sound.size() && start + i < out.getNumSamples(); ++i)
            out.addSample (ch, start + i, sound[(size_t)i] * gains[ch]);
}

void normalise (std::vector<float>& sound, float peak)
{
    float largest = 0.0f;
    for (auto x : sound)
        largest = juce::jmax (largest, std::abs (x));
    // A silent sound is left unchanged instead of being divided by zero.
    if (largest > 0.0f)
        for (auto& x : sound)
            x *= peak / largest;
}

std::vector<float> kick (double rate)
{
    std::vector<float> s ((size_t)(0.5 * rate));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        auto t = (double)i / rate;
        // Phase is accumulated rather than computed from t, so the falling pitch stays continuous:
        // it starts at 120 Hz and glides towards 45 Hz. The loudness decays separately with
        // exp(-9t).
        phase += twoPi * (45.0 + 75.0 * std::exp (-t * 30.0)) / rate;
        s[i] = (float)(std::sin (phase) * std::exp (-t * 9.0));
    }
    return s;
}

std::vector<float> snare (double rate, Noise& noise)
{
    std::vector<float> s ((size_t)(0.3 * rate));
    for (size_t i = 0; i < s.size(); ++i)
    {
        auto t = (double)i / rate;
        // Decaying noise plus a 190 Hz tone that dies slightly faster, 0.3 s in all.
        s[i] = (float)(0.6 * noise.next() * std::exp (-t * 22.0) +
                       0.4 * std::sin (twoPi * 190.0 * t) * std::exp (-t * 30.0));
    }
    return s;
}

std::vector<float> hat (double rate, Noise& noise)
{
    std::vector<float> s ((size_t)(0.08 * rate));
    float previous = 0.0f;
    for (size_t i = 0; i < s.size(); ++i)
    {
        auto white = noise.next();
        // A decay rate of 60 per second leaves about exp(-4.8), roughly 0.008 of the level, at the
        // 80 ms end.
        s[i] = (float)((white - previous) * 0.35 * std::exp (-(double)i / rate * 60.0)); // first difference: bright
        previous = white;
    }
    return s;
}

// A plucked string: a noise burst circulating in a delay line with a gentle averaging loss.
std::vector<float> pluck (double rate, double frequency, double seconds, Noise& noise)
{
    std::vector<float> s ((size_t)(seconds * rate));
    // The delay length sets the pitch: at 48000 Hz a 220 Hz note gives round(218.18) = 218
    // samples, so the string sounds near 220.2 Hz. jmax keeps at least two samples for very high
    // notes.
    auto period = juce::jmax (2, (int)std::round (rate / frequency));
    std::vector<float> line ((size_t)period);
    for (auto& x : line)
        x = noise.next();
    for (size_t i = 0; i < s.size(); ++i)
    {
        auto k = i % (size_t)period;
        auto next = line[(k + 1) % (size_t)period];
        s[i] = line[k];
        // Each sample is replaced by the scaled average of itself and its neighbour. Averaging
        // damps the high partials fastest, and the factor below one half makes the whole tone die
        // away.
        line[k] = 0.498f * (line[k] + next);
    }
    return s;
}

// Two-pole resonator (constant peak gain band-pass) used for the formants.
struct Resonator
{
    double y1 = 0.0, y2 = 0.0;
    double process (double x, double frequency, double bandwidth, double rate)
    {
        // r is the pole radius: a wider bandwidth gives a smaller r and a broader, faster-decaying
        // peak. Frequency and bandwidth may change on every call, since only the last two outputs
        // are kept.
        auto r = std::exp (-juce::MathConstants<double>::pi * bandwidth / rate);
        auto y = (1.0 - r) * x + 2.0 * r * std::cos (twoPi * frequency / rate) * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A sung vowel gliding /a/ -> /i/ -> /u/ on a slowly rising, slightly wavering pitch.
std::vector<float> vowelSweep (double rate, double seconds)
{
    struct Vowel
    {
        double f1, f2, f3;
    };
    // Formant frequencies in Hz of the three vowels, in the order they are sung.
    const Vowel path[] = {{800, 1150, 2900}, {270, 2140, 2950}, {300, 870, 2240}};
    std::vector<float> s ((size_t)(seconds * rate));
    Resonator formants[3];
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        auto t = (double)i / rate;
        auto position = t / seconds * 2.0; // 0..2 along the vowel path
        // Below position 1 the sound glides from the first vowel to the second, and from 1 to 2 it
        // glides from the second to the third; at position 1.5, from is path[1], to is path[2] and
        // w is 0.5.
        auto from = path[juce::jmin (1, (int)position)];
        auto to = path[juce::jmin (2, (int)position + 1)];
        auto w = position - std::floor (juce::jmin (1.999, position));
        auto mixF = [&] (double a, double b) { return a + (b - a) * w; };

        // The pitch rises from 150 Hz to 180 Hz over the sweep, with a 3 Hz vibrato at 5.5 Hz.
        auto pitch = 150.0 + 30.0 * t / seconds + 3.0 * std::sin (twoPi * 5.5 * t);
        phase += pitch / rate;
        // Keeps phase in [0, 1) so that the sawtooth below spans -1 to 1.
        phase -= std::floor (phase);
        auto source = 2.0 * phase - 1.0; // a sawtooth, rich in harmonics like the glottal buzz

        auto y = formants[0].process (source, mixF (from.f1, to.f1), 80.0, rate) +
                 0.6 * formants[1].process (source, mixF (from.f2, to.f2), 100.0, rate) +
                 0.3 * formants[2].process (source, mixF (from.f3, to.f3), 120.0, rate);
        // An 80 ms fade-in and a 150 ms fade-out keep both ends free of clicks.
        auto envelope = juce::jmin (1.0, t / 0.08) * juce::jmin (1.0, (seconds - t) / 0.15);
        s[i] = (float)(y * envelope);
    }
    return s;
}
} // namespace

juce::AudioBuffer<float> synthesiseDemoPiece (double rate)
{
    // 5.8 s holds the last sound: the vowel starts at 4.0 s and lasts 1.6 s, so it ends at 5.6 s.
    juce::AudioBuffer<float> piece (2, (int)std::ceil (5.8 * rate));
    piece.clear();
    // Converts a time in seconds to the nearest sample index.
    auto at = [rate] (double seconds) { return (int)std::round (seconds * rate); };
    Noise noise (20261213u);

    // Bars of kick, snare and hi-hat.
    auto kickSound = kick (rate);
    for (double t : {0.0, 1.0, 1.25})
        addPanned (piece, kickSound, at (t), 0.0f);
    // Each snare and hat call draws fresh noise, so no two hits are identical; the kick is made
    // once and reused.
    for (double t : {0.5, 1.5})
        addPanned (piece, snare (rate, noise), at (t), -0.1f);
    // Hats fall on the off-beats, from 0.125 s in steps of 0.25 s up to 1.875 s.
    for (int step = 0; step < 8; ++step)
        addPanned (piece, hat (rate, noise), at (0.25 * step + 0.125), 0.4f);

    // A plucked phrase (A minor arpeggio, then a falling answer).
    const double notes[] = {220.0, 261.63, 329.63, 392.0, 440.0, 329.63, 293.66, 246.94};
    for (int n = 0; n < 8; ++n)
    {
        auto sound = pluck (rate, notes[n], 0.9, noise);
        for (auto& x : sound)
            x *= 0.5f;
        // Notes start 0.22 s apart from 2.0 s, so the eighth starts at 3.54 s and its 0.9 s sound
        // ends by 4.44 s. Even and odd notes alternate left and right.
        addPanned (piece, sound, at (2.0 + 0.22 * n), n % 2 == 0 ? -0.35f : 0.35f);
    }

    // The vowel sweep, centred.
    auto vowel = vowelSweep (rate, 1.6);
    // Brings the vowel's peak to 0.7 whatever level the three resonators produced.
    normalise (vowel, 0.7f);
    addPanned (piece, vowel, at (4.0), 0.0f);

    // The louder channel's peak is scaled to 0.5, about -6 dBFS, and a silent buffer is left
    // unscaled.
    float peak =
        juce::jmax (piece.getMagnitude (0, 0, piece.getNumSamples()), piece.getMagnitude (1, 0, piece.getNumSamples()));
    if (peak > 0.0f)
        piece.applyGain (0.5f / peak);
    return piece;
}

} // namespace QVT::Cli
