#pragma once

#include <array>
#include <string>
#include <string_view>

namespace QVT::Parameters
{
/** A parameter's index: its place in the host's list, in the engine's parameterChanged calls, in
    the editor's controls and in a factory program's values. */
enum Index : int
{
    power = 0,
    bassCut = 1,
    damper = 2,
    delay = 3,
    mix = 4,
    count = 5
};

/** How a parameter's value is shown and typed. */
enum class TextLaw
{
    choices,           // the entry's own text
    bassCutHertz,      // the filter's corner, 10 .. 1000 Hz, linear in the value ("109.0 Hz", "1000. Hz")
    delayMilliseconds, // 0 .. 500 ms, linear up to 1 ms, then exponential ("0.00 ms", "500.0 ms")
    linear             // displayMinimum .. displayMaximum, two decimals, then the unit ("16.60%")
};

/** Everything the program knows about one parameter, without the framework. */
struct Description
{
    Index index;
    const char* id;      // ID and display name; stored state, programs and presets address it by this
    const char* lv2Name; // the name in its LV2 IRI, which LV2 hosts keep automation and settings by
    int versionHint;     // of the parameter's ID
    const char* option;  // the renderer's option, without its dashes
    TextLaw law;
    std::array<const char*, 10> choices; // the entries of a choice parameter
    int numChoices;                      // 0 for a continuous parameter
    float defaultValue;                  // raw: the entry's index, or 0..1 for a continuous parameter
    float displayMinimum;                // what the linear law shows at 0 and at 1
    float displayMaximum;
    const char* unit;      // shown after the number: "Hz", "ms", "%"; empty for a choice
    bool isSwitch = false; // a choice of off (0) and on (1), shown by hosts as a switch

    [[nodiscard]] constexpr bool isChoice() const noexcept { return numChoices > 0; }
    /** Raw steps: one entry for a choice, none for a continuous parameter. */
    [[nodiscard]] constexpr float step() const noexcept { return isChoice() ? 1.0f : 0.0f; }
    /** Whether the knob turns by a curve of its own rather than with the value (knobPosition). */
    [[nodiscard]] constexpr bool knobHasCurve() const noexcept { return law == TextLaw::bassCutHertz; }
    /** The default as the host sees it, 0..1. */
    [[nodiscard]] constexpr float defaultNormalised() const noexcept
    {
        return isChoice() ? defaultValue / float (numChoices - 1) : defaultValue;
    }
};

// LV2 hosts keep a parameter's automation in the plain values (plainRange below) under its IRI.
// The IRIs of Bass Cut, Damper, Delay and Mix are new since hosts see plain values: the old ones
// (BassCut, Damper, Delay, Mix) carried the raw values, and a host that read an old lane in the new
// values would misplay it (a mix of 0.5, meaning 50 %, as 0.5 %). Power's 0 and 1 kept their
// meaning, and its IRI. A parameter whose plain values change meaning again needs another new name:
// Bass Cut's hertz were a logarithmic readout of the value (BassCutHz, 15.8 Hz at the default) before
// they became the filter's corner (BassCutCornerHz, 109 Hz at the same value).
// clang-format off
/** The product's parameters in index order. */
inline constexpr std::array<Description, count> table{{
    {power,   "Power",   "Power",           1, "power",    TextLaw::choices,           {"Off", "On"},                                      2,  1.0f,   0.0f, 0.0f,   "", true},
    {bassCut, "BassCut", "BassCutCornerHz", 1, "bass-cut", TextLaw::bassCutHertz,      {},                                                 0,  0.1f,   0.0f, 0.0f,   "Hz"},
    {damper,  "Damper",  "DamperPlate",     1, "damper",   TextLaw::choices,           {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 10, 4.0f,   0.0f, 0.0f,   ""},
    {delay,   "Delay",   "DelayMs",         1, "delay",    TextLaw::delayMilliseconds, {},                                                 0,  0.0f,   0.0f, 0.0f,   "ms"},
    {mix,     "Mix",     "MixPercent",      1, "mix",      TextLaw::linear,            {},                                                 0,  0.166f, 0.0f, 100.0f, "%"},
}};
// clang-format on

/** The parameter at an index. */
[[nodiscard]] constexpr const Description& describe (Index index) noexcept
{
    return table[(size_t)index];
}

/** The parameter with this ID, or null. */
[[nodiscard]] const Description* find (std::string_view id) noexcept;

/** A continuous parameter's text for a normalised value ("15.8 Hz", "4.83 ms", "16.60%"): at most
    five characters of number, then the unit. Empty for a choice parameter. */
[[nodiscard]] std::string valueToText (const Description& parameter, float normalised);

/** A continuous parameter's normalised value for typed text, from the number the text starts
    with (0 when none), limited to the displayed range by the law; the caller limits it to 0..1. */
[[nodiscard]] float textToValue (const Description& parameter, std::string_view text) noexcept;

/** A parameter's plain values: what hosts that show values rather than texts (LV2 hosts' generic
    controls and automation) show, set and automate. A continuous parameter's plain value is the
    number its text shows (Bass Cut 10 .. 1000 Hz, Pre-Delay 0 .. 500 ms, Mix 0 .. 100 %), a
    choice's the number of its entry (Damper 1 .. 10), a switch's 0 or 1. The stored state, the
    programs and the engine keep the raw values. */
struct PlainRange
{
    float minimum;
    float maximum;
    bool isInteger; // whole numbers only (a choice, a switch)
};

[[nodiscard]] PlainRange plainRange (const Description& parameter) noexcept;

/** The plain value for a normalised value (0..1, a choice's index / (entries - 1)). */
[[nodiscard]] float toPlain (const Description& parameter, float normalised) noexcept;

/** The normalised value for a plain value, limited to the plain range; a choice's nearest entry. */
[[nodiscard]] float fromPlain (const Description& parameter, float plain) noexcept;

/** The bass cut's corner for a normalised value, in hertz: the knob's text and the engine's filter. */
[[nodiscard]] double bassCutHertz (double normalised) noexcept;

/** The pre-delay for a normalised value, in milliseconds: the knob's text and the engine's delay. */
[[nodiscard]] double delayMilliseconds (double normalised) noexcept;

/** Where a knob points for a normalised value (0..1 of its travel), and back. The travel follows
    the value except for Bass Cut, whose knob turns logarithmically in its corner frequency, so the
    lower octaves, where bass cuts are set, keep most of the turn; hosts and states store the value. */
[[nodiscard]] float knobPosition (const Description& parameter, float normalised) noexcept;
[[nodiscard]] float valueAtKnobPosition (const Description& parameter, float position) noexcept;

} // namespace QVT::Parameters
