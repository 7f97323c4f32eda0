#pragma once

#include <array>
#include <iterator>
#include <string>
#include <string_view>

namespace QVT::Parameters
{
/** A parameter's index: its place in the host's list, in the engine's parameterChanged calls, in
    the editor's controls and in a program's values. A switch over it names every parameter and has
    no default, so the compiler points at each switch that misses a new one. */
enum Index : int
{
    power,
    bassCut,
    damper,
    delay,
    mix
};

/** How a value maps to its unit: what the panel and hosts show and take as typed text, and what
    the engine plays; one law, so the text is what is heard. */
enum class Law
{
    choices,           // the entry's own text
    bassCutHertz,      // the filter's corner, linear in the value ("109.0 Hz", "1000. Hz")
    delayMilliseconds, // linear up to 1 ms, then exponential ("0.00 ms", "500.0 ms")
    linear             // minimum .. maximum on a straight line, two decimals, then the unit ("16.60%")
};

/** What a parameter is to the programs and to the renderer's impulse responses. */
enum class Role
{
    power,  // the switch: programs turn it on, an impulse response is taken with it on
    sound,  // shapes the reverberation: programs set it, an impulse response takes it as an option
    routing // how the reverberation sits in the mix: the bank's programs leave it as the user set it
            // ("Default" sets it), an impulse response is the wet signal alone
};

/** Where a parameter sits on the panel. */
struct PanelPlace
{
    enum class Control
    {
        knob, // a knob in well `well`, counted from the left, under the parameter's name; its
              // printed scale follows the law
        lamp  // the power lamp
    };
    Control control;
    int well = -1;
};

/** Everything the program knows about one parameter, without the framework. */
struct Description
{
    Index index;
    const char* id;      // ID and display name; stored state, programs and presets address it by this
    const char* name;    // as the manual writes it ("Bass Cut"); the panel prints it in capitals
    const char* lv2Name; // the name in its LV2 IRI, which LV2 hosts keep automation and settings by
    int versionHint;     // of the parameter's ID
    Law law;
    std::array<const char*, 10> choices; // the entries of a choice parameter
    int numChoices;                      // 0 for a continuous parameter
    float defaultValue;                  // raw: the entry's index, or 0..1 for a continuous parameter
    float minimum;                       // a continuous parameter's range, in its unit
    float maximum;
    const char* unit; // shown after the number: "Hz", "ms", "%"; empty for a choice
    bool isSwitch;    // a choice of off (0) and on (1), shown by hosts as a switch
    Role role;
    PanelPlace place;
    const char* option; // the renderer's option, without its dashes
    const char* help;   // what the option's help says the parameter does

    [[nodiscard]] constexpr bool isChoice() const noexcept { return numChoices > 0; }
    /** Raw steps: one entry for a choice, none for a continuous parameter. */
    [[nodiscard]] constexpr float step() const noexcept { return isChoice() ? 1.0f : 0.0f; }
    [[nodiscard]] constexpr bool hasKnob() const noexcept { return place.control == PanelPlace::Control::knob; }
    /** Whether the knob turns by a curve of its own rather than with the value (knobPosition). */
    [[nodiscard]] constexpr bool knobHasCurve() const noexcept { return law == Law::bassCutHertz; }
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
using Control = PanelPlace::Control;
// clang-format off
/** The product's parameters, in index order. The stored state, programs and preset files name them
    by ID: a new parameter goes at the end, and states and files saved without it give it its
    default. */
inline constexpr Description table[] = {
    {power,   "Power",   "Power",     "Power",           1, Law::choices,           {"Off", "On"},                                       2,  1.0f,   0.0f,  0.0f,    "",   true,  Role::power,   {Control::lamp},    "power",    "the reverb's power switch"},
    {bassCut, "BassCut", "Bass Cut",  "BassCutCornerHz", 1, Law::bassCutHertz,      {},                                                  0,  0.1f,   10.0f, 1000.0f, "Hz", false, Role::sound,   {Control::knob, 0}, "bass-cut", "high-pass corner on the reverb input"},
    {damper,  "Damper",  "Damper",    "DamperPlate",     1, Law::choices,           {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 10, 4.0f,   0.0f,  0.0f,    "",   false, Role::sound,   {Control::knob, 1}, "damper",   "plate decay time"},
    {delay,   "Delay",   "Pre-Delay", "DelayMs",         1, Law::delayMilliseconds, {},                                                  0,  0.0f,   0.0f,  500.0f,  "ms", false, Role::sound,   {Control::knob, 2}, "delay",    "pre-delay"},
    {mix,     "Mix",     "Mix",       "MixPercent",      1, Law::linear,            {},                                                  0,  0.166f, 0.0f,  100.0f,  "%",  false, Role::routing, {Control::knob, 3}, "mix",      "wet share of the output"},
};
// clang-format on

/** The number of parameters. */
inline constexpr int count = (int)std::size (table);

[[nodiscard]] constexpr bool rowsSitAtTheirIndices() noexcept
{
    for (int i = 0; i < count; ++i)
        if ((int)table[i].index != i)
            return false;
    return true;
}
static_assert (rowsSitAtTheirIndices(), "a parameter's row must sit at its index");

/** The number of knobs: the parameters with a knob, in wells 0 .. numKnobs - 1. */
[[nodiscard]] constexpr int countKnobs() noexcept
{
    int knobs = 0;
    for (const auto& parameter : table)
        knobs += parameter.hasKnob() ? 1 : 0;
    return knobs;
}
inline constexpr int numKnobs = countKnobs();

[[nodiscard]] constexpr bool everyKnobHasAWellOfItsOwn() noexcept
{
    unsigned used = 0;
    for (const auto& parameter : table)
        if (parameter.hasKnob())
        {
            const auto well = parameter.place.well;
            if (well < 0 || well >= numKnobs || (used & (1u << well)) != 0)
                return false;
            used |= 1u << well;
        }
    return true;
}
static_assert (everyKnobHasAWellOfItsOwn(), "each knob needs a well of its own, 0 .. numKnobs - 1");

/** The parameter at an index. */
[[nodiscard]] constexpr const Description& describe (Index index) noexcept
{
    return table[(int)index];
}

/** The parameter whose knob sits in a well, 0 .. numKnobs - 1. */
[[nodiscard]] constexpr const Description& knobInWell (int well) noexcept
{
    for (const auto& parameter : table)
        if (parameter.hasKnob() && parameter.place.well == well)
            return parameter;
    return table[0];
}

/** The parameter with this ID, or null. */
[[nodiscard]] const Description* find (std::string_view id) noexcept;

/** A continuous parameter's text for a normalised value ("109.0 Hz", "4.83 ms", "16.60%"): at most
    five characters of number, then the unit. Empty for a choice parameter. */
[[nodiscard]] std::string valueToText (const Description& parameter, float normalised);

/** A continuous parameter's normalised value for typed text, from the number the text starts
    with (0 when none), limited to the range by the law; the caller limits it to 0..1. */
[[nodiscard]] float textToValue (const Description& parameter, std::string_view text) noexcept;

/** A parameter's plain values: what hosts that show values rather than texts (LV2 hosts' generic
    controls and automation) show, set and automate. A continuous parameter's plain value is the
    number its text shows, in the row's range and unit, a choice's the number of its entry (Damper
    1 .. 10), a switch's 0 or 1. The stored state, the programs and the engine keep the raw values. */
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
