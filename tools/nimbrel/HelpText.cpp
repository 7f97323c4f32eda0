#include "Commands.h"
#include "FactoryBank.h"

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

const char* render = R"(nimbrel render IN OUT [options]

Reads IN (WAV, AIFF or FLAC, mono or stereo), runs it through the reverb at its own sample rate
and writes OUT; the type of OUT follows its extension (.wav, .aif/.aiff, .flac). Mono input
gives stereo output. OUT is IN's length plus the tail.

Parameters, in the units the plug-in shows (the unit may be typed or left out):
  --power on|off        the reverb's power switch (default on)
  --bass-cut HZ         high-pass corner on the reverb input, 10 to 1000 Hz (default 109)
  --damper N            plate decay time, 1 (470 ms) to 10 (6.5 s) (default 5)
  --delay MS            pre-delay, 0 to 500 ms (default 0)
  --mix PERCENT         wet share of the output, 0 to 100 % (default 16.6)
  --state FILE          load a saved NIMBREL state block first; the options above override it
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
  --damper N            plate decay time, 1 to 10 (default 5)
  --bass-cut HZ         high-pass corner on the reverb input, 10 to 1000 Hz (default 109)
  --delay MS            pre-delay, 0 to 500 ms (default 0)
  --program NAME        start from a factory program; the options above override it
  --rate HZ             sample rate, 8000 to 192000 (default 48000)
  --tail SECONDS        length (default: until the response has fallen below -90 dB)
  --bits 16|24|32f      sample format (default 24)
  --block N             samples per processing block (default 512)
  --plot PNG            also draw the energy decay per octave band into a PNG image

Example:
  nimbrel ir plate-d10.wav --damper 10 --rate 96000 --bits 32f --plot plate-d10.png
)";

/** The factory programs' names for --program, one per line, with what each is for. */
juce::String programList()
{
    juce::String text = "\nFactory programs (--program NAME, in any case; quote names with spaces):\n";
    for (const auto& program : Programs::all())
        text << "  " << juce::String (program.name).paddedRight (' ', 20) << "  " << program.purpose << "\n";
    return text;
}
} // namespace

juce::String helpText (const juce::String& topic)
{
    if (topic == "render")
        return render + programList();
    if (topic == "demo")
        return demo;
    if (topic == "ir")
        return ir + programList();
    return overview + programList();
}

} // namespace QVT::Cli
