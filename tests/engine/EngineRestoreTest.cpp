// Values from a restored state or a program, and the damper's wait under changing block sizes.
// A restore is one decision: heard at once, never a knob turn that waits and glides.

#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using namespace nimbrel::test;

constexpr double rate = 48000.0;
constexpr int knobWait = 49152; // a knob's damper change at 48 kHz waits this many samples
const size_t tenth = 4800;      // a switched slot is silent this long, then fades in over a second

struct Values
{
    float power = 1.0f, bassCut = 0.1f, damper = 4.0f, delay = 0.0f, mix = 0.166f;
};

void send (QVT::NimbrelDsp& engine, const Values& v)
{
    engine.parameterChanged (QVT::Parameters::power, v.power);
    engine.parameterChanged (QVT::Parameters::bassCut, v.bassCut);
    engine.parameterChanged (QVT::Parameters::damper, v.damper);
    engine.parameterChanged (QVT::Parameters::delay, v.delay);
    engine.parameterChanged (QVT::Parameters::mix, v.mix);
}

void restore (QVT::NimbrelDsp& engine, const Values& v)
{
    engine.valuesRestored();
    send (engine, v);
}

/** Stereo audio in blocks whose sizes come from `blocks` (the last repeats); `before` runs ahead
    of each block with the block's first sample index. */
Channels<double> play (EngineRig& engine, Channels<double> audio, const std::vector<int>& blocks,
                       const std::function<void (size_t)>& before = {})
{
    const size_t length = audio[0].size();
    size_t start = 0;
    for (size_t k = 0; start < length; ++k)
    {
        const auto n = std::min ((size_t)blocks[std::min (k, blocks.size() - 1)], length - start);
        if (before)
            before (start);
        engine.process (audio, start, n, (int)n);
        start += n;
    }
    return audio;
}

Channels<double> impulseAfter (size_t silence, size_t length)
{
    Channels<double> audio (2, std::vector<double> (silence + length, 0.0));
    audio[0][silence] = audio[1][silence] = 0.5;
    return audio;
}

Channels<double> noiseFor (size_t length, size_t burst = ~size_t (0))
{
    Channels<double> audio{noise<double> (length, 5, 0.5), noise<double> (length, 6, 0.5)};
    for (auto& channel : audio)
        std::fill (channel.begin() + (ptrdiff_t)std::min (burst, length), channel.end(), 0.0);
    return audio;
}

const Values restored{1.0f, 0.1f, 9.0f, 1.0f, 1.0f}; // Damper 10, pre-delay 500 ms, all wet

} // namespace

// A host that prepares, plays silence with the defaults and only then restores the project (as
// some do when a session opens): the impulse that follows sounds as from an engine prepared with
// the restored values, however the silence went.
TEST (Restore, beforeAnyReverberationSoundsAsIfPreparedWithTheValues)
{
    const size_t length = 48000 + 24000;
    EngineRig prepared;
    send (*prepared, restored);
    prepared.prepare (rate, 1024);
    const auto expected = play (prepared, impulseAfter (0, length), {1024});

    struct Case
    {
        const char* name;
        size_t silence;
        std::function<void (EngineRig&, size_t)> duringSilence;
    };
    const Case cases[] = {
        {"one block", 1024, {}},
        {"a second and a half", 72704, {}},
        {"after a knob's switch that is still fading in", 72704,
         [] (EngineRig& e, size_t at)
         {
             if (at == 1024)
                 e->parameterChanged (QVT::Parameters::damper, 0.0f);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig engine;
        engine.prepare (rate, 1024);
        auto audio = play (engine, impulseAfter (c.silence, length), {1024},
                           [&] (size_t at)
                           {
                               if (c.duringSilence)
                                   c.duringSilence (engine, at);
                               if (at == c.silence)
                                   restore (*engine, restored);
                           });
        for (auto& channel : audio)
            channel.erase (channel.begin(), channel.begin() + (ptrdiff_t)c.silence);
        EXPECT_LT (difference (audio, expected, 0, length).relative(), 1e-5);
    }
}

// While reverberation sounds, a restored damper switches at once through the usual crossfade:
// exactly the switch a knob turned one wait earlier would make, and without a click.
TEST (Restore, whileReverberationSoundsSwitchesTheDamperWithoutTheWait)
{
    const size_t at = 200 * 512, length = at + tenth + 48000 + 9600;
    auto run = [&] (const std::function<void (EngineRig&, size_t)>& change)
    {
        EngineRig engine;
        engine.prepare (rate, 512);
        return play (engine, noiseFor (length), {512}, [&] (size_t start) { change (engine, start); });
    };
    Values damperOnly;
    damperOnly.damper = 9.0f;

    const auto plain = run ([] (EngineRig&, size_t) {});
    const auto byRestore = run (
        [&] (EngineRig& e, size_t start)
        {
            if (start == at)
                restore (*e, damperOnly);
        });
    const auto byKnob = run (
        [&] (EngineRig& e, size_t start)
        {
            if (start == at - knobWait)
                e->parameterChanged (QVT::Parameters::damper, 9.0f);
        });

    EXPECT_EQ (firstMismatch (byRestore[0], byKnob[0]), none);
    EXPECT_EQ (firstMismatch (byRestore[1], byKnob[1]), none);

    // The new slot is silent for a tenth of a second: until then the old one sounds as before (to
    // float rounding, as the slots are reflected together and the silent one taken out again).
    const auto full = difference (byRestore, plain, at + tenth + 24000, length).largest;
    EXPECT_GE (firstMismatch (byRestore[0], plain[0]), at);
    EXPECT_LT (difference (byRestore, plain, at, at + tenth + 1).largest, 1e-6 * full);

    // No click: the new slot rises from silence, so its first millisecond stays far below the
    // difference it makes a second later.
    EXPECT_LT (difference (byRestore, plain, at, at + tenth + 48).largest, 0.002 * full);

    // A restored Mix glides from where it was while reverberation sounds, as a knob's would.
    Values mixOnly;
    mixOnly.mix = 1.0f;
    const auto mixed = run (
        [&] (EngineRig& e, size_t start)
        {
            if (start == at)
                restore (*e, mixOnly);
        });
    EXPECT_LT (difference (mixed, plain, at, at + 24).largest,
               0.05 * difference (mixed, plain, at + 4800, at + 9600).largest);
}

// A knob's damper change waits the same number of samples whatever blocks the host sends
// meanwhile, and a restore arriving during the knobWait ends it (no second switch follows).
TEST (Restore, damperWaitCountsSamplesWhateverTheBlockSizes)
{
    struct Case
    {
        const char* name;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        {"1024 then 8192", {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 8192}},
        {"8192 then 1024", {8192, 8192, 1024}},
        {"1000, not dividing the knobWait", {1000}},
        {"alternating odd sizes", {8192, 77, 4093, 1, 8192, 333, 6000}},
    };
    const size_t at = 8192, length = at + knobWait + tenth + 4800;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig plainEngine, changedEngine;
        plainEngine.prepare (rate, 8192);
        changedEngine.prepare (rate, 8192);
        const auto plain = play (plainEngine, noiseFor (length), c.blocks);
        size_t sentAt = 0;
        const auto changed = play (changedEngine, noiseFor (length), c.blocks,
                                   [&] (size_t start)
                                   {
                                       if (sentAt == 0 && start >= at)
                                       {
                                           changedEngine->parameterChanged (QVT::Parameters::damper, 9.0f);
                                           sentAt = start;
                                       }
                                   });
        const auto heard = switchHeardAt (changed, plain), expected = sentAt + knobWait + tenth + 1;
        EXPECT_GE (heard, expected);
        EXPECT_LT (heard, expected + 48) << "the wait ended " << heard - expected << " samples late";
    }

    // A restore of the tail in use while a knob's change waits: the restore decides, nothing follows.
    EngineRig plainEngine, engine;
    plainEngine.prepare (rate, 512);
    engine.prepare (rate, 512);
    const auto plain = play (plainEngine, noiseFor (length), {512});
    const auto audio = play (engine, noiseFor (length), {512},
                             [&] (size_t start)
                             {
                                 if (start == at)
                                     engine->parameterChanged (QVT::Parameters::damper, 9.0f);
                                 if (start == at + 512 * 10)
                                     restore (*engine, Values{});
                             });
    EXPECT_EQ (firstMismatch (audio[0], plain[0]), none);
}
