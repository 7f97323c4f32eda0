/*
 * Builds the command-line help text. Each command has a fixed usage template, and the %PARAMETERS%
 * and %SOUND% placeholders are filled with option lines generated from Parameters::table. The
 * factory program list from Programs::all is then appended. The ranges and defaults shown
 * therefore come from the parameter table rather than being written by hand.
 */
#include "Commands.h"
#include "FactoryBank.h"
#include "ParameterTable.h"

namespace QVT::Cli
{
namespace
{
const char* overview = R"(nimbrel - the NIMBREL plate reverb from the terminal

Usage:
  nimbrel render IN OUT [options]   reverberate an audio file
  nimbrel demo [DIR]                render a built-in test piece (default DIR: ./nimbrel-demo)
  nimbrel ir OUT.wav [options]      write the reverb's stereo impulse response
  nimbrel --help                    this text; nimbrel COMMAND --help for a command's options

Files: WAV, AIFF or FLAC, mono or stereo, at any sample rate. The audio runs through the very
processor the plug-in uses, exactly as a host drives it.

Examples:
  nimbrel render vocal.wav vocal-plate.wav --damper 7 --mix 25
  nimbrel demo
  nimbrel ir plate.wav --damper 10 --plot plate.png
  nimbrel render piano.wav piano-plate.wav --program piano --mix 25
)";

// The placeholder starts a line, and every generated line ends in a newline, so the --state line
// that follows keeps its own line and indent.
const char* render = R"(nimbrel render IN OUT [options]

Reads IN (WAV, AIFF or FLAC, mono or stereo), runs it through the reverb at its own sample rate
and writes OUT; the type of OUT follows its extension (.wav, .aif/.aiff, .flac). Mono input
gives stereo output. OUT is IN's length plus the tail.

Parameters, in the units the plug-in shows (the unit may be typed or left out):
%PARAMETERS%  --state FILE          load a saved NIMBREL state block first; the options above override it
  --program NAME        start from a factory program (after --state; the options above
                        override it); the programs leave Mix alone, except "Default"

Rendering:
  --block N             samples per processing block, 1 to 16384 (default 512)
  --tail SECONDS        time rendered after the input ends (default: until the chosen
                        damper's reverberation has fallen below -90 dB)
  --bits 16|24|32f      output samples: 16-bit, 24-bit (default) or 32-bit float (WAV only)

A progress bar with the time left is shown on a terminal; a one-line summary follows.

Examples:
  nimbrel render drums.flac drums-verb.flac --damper 3 --delay 12.5 --mix 30
  nimbrel render voice.aif voice.wav --bass-cut 200Hz --bits 32f
  nimbrel render vocal.wav vocal-plate.wav --program "Vocal Plate" --mix 20
)";

const char* demo = R"(nimbrel demo [DIR]

Synthesises a short dry test piece (percussive hits, a plucked phrase and a vocal-like formant
sweep), renders it with the default settings and with damper 10, and writes into DIR (default
./nimbrel-demo):
  dry.wav               the dry piece (48000 Hz, stereo, 24-bit)
  wet-default.wav       rendered with the default settings
  wet-damper10.wav      rendered with damper 10 (6.5 s decay), other settings default
  demo.png              waveforms and spectrograms of all three

Example:
  nimbrel demo /tmp/nimbrel-demo
)";

const char* ir = R"(nimbrel ir OUT.wav [options]

Writes the stereo impulse response of the reverb's wet path (mix 100 %, power on) at the chosen
setting, starting at the impulse.

Options:
%SOUND%  --program NAME        start from a factory program; the options above override it
  --rate HZ             sample rate, 8000 to 192000 (default 48000)
  --tail SECONDS        length (default: until the response has fallen below -90 dB)
  --bits 16|24|32f      sample format (default 24)
  --block N             samples per processing block (default 512)
  --plot PNG            also draw the energy decay per octave band into a PNG image

Example:
  nimbrel ir plate-d10.wav --damper 10 --rate 96000 --bits 32f --plot plate-d10.png
)";

/** One option's line: "  --bass-cut HZ         high-pass corner ..., 10 to 1000 Hz (default 109)". */
juce::String optionLine (const Parameters::Description& parameter)
{
    const juce::String unit (parameter.unit);
    // Picks the argument word: "on|off" for switches, "N" for choices, "PERCENT" for a % unit, and
    // otherwise the unit in capitals, so a unit of Hz shows as HZ.
    const auto argument = parameter.isSwitch     ? juce::String ("on|off")
                          : parameter.isChoice() ? juce::String ("N")
                          : unit == "%"          ? juce::String ("PERCENT")
                                                 : unit.toUpperCase();
    const auto range = Parameters::plainRange (parameter);
    // The default is held in normalised form, so it is converted to the plain value a user would
    // type.
    const auto defaultPlain = Parameters::toPlain (parameter, parameter.defaultNormalised());
    juce::String text (parameter.help);
    // A switch shows its default choice's name in lower case instead of a range, with the plain
    // default serving as the index into choices. Other parameters show minimum, maximum and
    // default, leaving out the space before the unit when there is no unit.
    if (parameter.isSwitch)
        text << " (default " << juce::String (parameter.choices[(size_t)defaultPlain]).toLowerCase() << ")";
    else
        text << ", " << juce::String (range.minimum) << " to " << juce::String (range.maximum)
             << (unit.isEmpty() ? "" : " ") << unit << " (default " << juce::String (defaultPlain) << ")";
    // Pads the option and its argument to 24 columns, so the descriptions line up with the
    // hand-written option lines in the templates.
    return ("  --" + juce::String (parameter.option) + " " + argument).paddedRight (' ', 24) + text + "\n";
}

/** The option lines of the parameters, or of those that shape the sound. */
juce::String parameterOptions (bool soundOnly)
{
    juce::String text;
    // With soundOnly set, only parameters whose role is sound are listed; the ir help asks for
    // this.
    for (const auto& parameter : Parameters::table)
        if (!soundOnly || parameter.role == Parameters::Role::sound)
            text << optionLine (parameter);
    return text;
}

/** The factory programs' names for --program, one per line, with what each is for. */
juce::String programList()
{
    // Program names are padded to 20 columns and followed by each program's purpose.
    juce::String text = "\nFactory programs (--program NAME, in any case; quote names with spaces):\n";
    for (const auto& program : Programs::all())
        text << "  " << juce::String (program.name).paddedRight (' ', 20) << "  " << program.purpose << "\n";
    return text;
}
} // namespace

juce::String helpText (const juce::String& topic)
{
    // Any topic other than render, demo or ir, including an empty one, falls through to the
    // general overview. Every text except the demo's ends with the program list.
    if (topic == "render")
        return juce::String (render).replace ("%PARAMETERS%", parameterOptions (false)) + programList();
    if (topic == "demo")
        return demo;
    if (topic == "ir")
        return juce::String (ir).replace ("%SOUND%", parameterOptions (true)) + programList();
    return overview + programList();
}

} // namespace QVT::Cli
