// The nimbrel program run as a user runs it, checked against the processor driven directly.
#include "CliTestSupport.h"
#include "FactoryBank.h"

#include "BaseProcessor.h"

#include <cmath>

// Declared here so the tests can make the processor themselves, the way a host does, without going
// through the program.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace nimbrel::test;

namespace
{
// The processor driven by hand, as a host would, independently of the program: layout, parameters
// from their texts, preparation, then input and tail in blocks.
juce::AudioBuffer<float> driveByHand (const juce::AudioBuffer<float>& input, double rate, int block, int tailSamples,
                                      const std::vector<std::pair<int, juce::String>>& texts)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::AudioProcessor::BusesLayout layout;
    // A mono file gets a mono input bus and anything else gets stereo, while the output is always
    // stereo, matching what the program writes.
    layout.inputBuses.add (input.getNumChannels() == 1 ? juce::AudioChannelSet::mono()
                                                       : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // This is an EXPECT rather than an ASSERT, because an ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_TRUE (processor->setBusesLayout (layout));
    // Each text goes through the parameter's own getValueForText, so the test shares the
    // parameter's parsing of units. The indexes used by the callers are 1 bass cut, 2 damper, 3
    // delay and 4 mix.
    for (auto& [index, text] : texts)
    {
        auto* parameter = processor->getParameters()[index];
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
    }
    // The rate and block size are set before prepareToPlay, as a host would do before the first
    // block.
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);

    juce::MidiBuffer midi;

    // Makes room for the input and the tail on two channels, cleared so that the tail starts
    // silent. For a mono file only channel 0 is filled and the second channel stays silent.
    juce::AudioBuffer<float> all (2, input.getNumSamples() + tailSamples);
    all.clear();
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        all.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());
    // The last block is whatever is left. For example, 30000 input samples plus a 36000-sample
    // tail at block 333 make 198 full blocks and one of 66.
    for (int start = 0; start < all.getNumSamples(); start += block)
    {
        // The view points into all at offset start, so processBlock writes its result in place and
        // all holds the whole output when the loop ends.
        juce::AudioBuffer<float> view (all.getArrayOfWritePointers(), 2, start,
                                       juce::jmin (block, all.getNumSamples() - start));
        processor->processBlock (view, midi);
    }
    return all;
}

/** Saves the state of a processor whose damper, mix and pre-delay were turned to 8, 70 % and
    30 ms, as a user's saved state for the renderer's --state. */
bool saveStateWithDamper8Mix70Delay30 (const juce::File& file)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto& parameters = processor->getParameters();
    // Indexes 2, 4 and 3 are damper, mix and delay, matching the function's name.
    for (auto [index, text] : {std::pair<int, const char*>{2, "8"}, {4, "70"}, {3, "30"}})
        parameters[index]->setValueNotifyingHost (parameters[index]->getValueForText (text));
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // Returns false if the file cannot be written, which the callers assert on.
    return file.replaceWithData (state.getData(), state.getSize());
}

// Compares sample for sample with no tolerance, since the program and this drive are meant to run
// the same arithmetic in the same blocks. FAIL stops at the first difference, so one mismatch does
// not flood the log.
void expectIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());
    for (int ch = 0; ch < expected.getNumChannels(); ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (actual.getSample (ch, i) != expected.getSample (ch, i))
                FAIL() << "channel " << ch << " sample " << i << ": " << actual.getSample (ch, i)
                       << " != " << expected.getSample (ch, i);
}

TEST (RenderFile, floatOutputEqualsTheProcessorDrivenByHand)
{
    struct Case
    {
        const char* name;
        int channels;
        int block;
    };
    // 333 divides neither the input nor the total length, so the mono case ends on a short block.
    for (auto c : {Case{"stereo, block 256", 2, 256}, Case{"mono, ragged last block", 1, 333}})
    {
        SCOPED_TRACE (c.name);
        ScratchFolder dir;
        const double rate = 48000.0;
        auto input = testSignal (c.channels, 30000, rate);
        writeAudio (dir / "in.wav", input, rate, 32);

        auto run = runNimbrel ({"render", (dir / "in.wav").getFullPathName(), (dir / "out.wav").getFullPathName(),
                                "--bits", "32f", "--block", juce::String (c.block), "--tail", "0.75", "--damper", "3",
                                "--mix", "40", "--delay", "12.5", "--bass-cut", "200"});
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (run.err, ""); // no progress bar when the output is not a terminal
        // Normal output is a single summary line.
        EXPECT_EQ (run.out.trim().indexOfChar ('\n'), -1) << run.out;
        EXPECT_TRUE (run.out.contains ("x realtime; peak")) << run.out;

        auto written = readAudio (dir / "out.wav");
        // The tail is ceil(0.75 × 48000) = 36000 samples, and each option maps to its index: bass
        // cut 200, damper 3, delay 12.5, mix 40.
        auto expected = driveByHand (input, rate, c.block, (int)std::ceil (0.75 * rate),
                                     {{1, "200"}, {2, "3"}, {3, "12.5"}, {4, "40"}});
        expectIdentical (written.audio, expected);
    }
}

TEST (RenderFile, keepsTheRateAddsTheTailAndMakesMonoStereo)
{
    struct Case
    {
        double rate;
        int channels;
        const char* extension;
        const char* bits;
    };
    const Case cases[] = {
        {44100.0, 1, "wav", "16"},
        {48000.0, 2, "flac", "24"},
        {96000.0, 1, "aiff", "24"},
        {22050.0, 2, "wav", "32f"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channel(s), " + c.extension);
        ScratchFolder dir;
        // The extra 17 samples keep the length off a round number, for example 13230 + 17 = 13247
        // at 44.1 kHz.
        auto inputLength = (int)(0.3 * c.rate) + 17;
        writeAudio (dir / "in.wav", testSignal (c.channels, inputLength, c.rate), c.rate, 24);
        auto out = dir / (juce::String ("out.") + c.extension);

        auto run = runNimbrel (
            {"render", (dir / "in.wav").getFullPathName(), out.getFullPathName(), "--tail", "0.5", "--bits", c.bits});
        ASSERT_EQ (run.exitCode, 0) << run.err;

        auto written = readAudio (out);
        EXPECT_EQ (written.sampleRate, c.rate);
        EXPECT_EQ (written.audio.getNumChannels(), 2);
        // At 44.1 kHz with a 0.5 s tail this gives 13247 + 22050 = 35297 samples.
        EXPECT_EQ (written.audio.getNumSamples(), inputLength + (int)std::ceil (0.5 * c.rate));
        // "16" and "24" are integer depths, and "32f" is stored as 32 bits.
        EXPECT_EQ (written.bits, juce::String (c.bits) == "16" ? 16u : juce::String (c.bits) == "24" ? 24u : 32u);
        // The part of the output carrying the input must not be near silent, here above 0.01.
        EXPECT_GT (written.audio.getMagnitude (0, inputLength), 0.01f);
    }
}

// The default tail follows the damper: long enough for the reverberation of an impulse to fall
// 90 dB below its peak, and no longer for a short damper than for a long one.
TEST (RenderFile, defaultTailLetsTheReverberationDieAway)
{
    ScratchFolder dir;
    const double rate = 48000.0;
    // A single full-scale sample followed by 99 zeros.
    juce::AudioBuffer<float> impulse (1, 100);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    writeAudio (dir / "impulse.wav", impulse, rate, 32);

    int lengths[2] = {};
    const char* dampers[] = {"1", "10"};
    for (int d = 0; d < 2; ++d)
    {
        SCOPED_TRACE (juce::String ("damper ") + dampers[d]);
        auto out = dir / ("out" + juce::String (d) + ".wav");
        // No --tail is given, so the program picks its default. Mix 100 makes the output wet only,
        // and delay 500 sets the longest pre-delay the parameter allows.
        auto run = runNimbrel ({"render", (dir / "impulse.wav").getFullPathName(), out.getFullPathName(), "--damper",
                                dampers[d], "--mix", "100", "--delay", "500", "--bits", "32f"});
        ASSERT_EQ (run.exitCode, 0) << run.err;
        auto written = readAudio (out);
        lengths[d] = written.audio.getNumSamples();

        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            peak = juce::jmax (peak, written.audio.getMagnitude (ch, 0, lengths[d]));
        // The last 50 ms, or 2400 samples at 48 kHz, are measured against the peak anywhere in the
        // file.
        auto lastWindow = (int)(0.05 * rate);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LE (written.audio.getRMSLevel (ch, lengths[d] - lastWindow, lastWindow), peak * 3.2e-5f); // -90 dB
    }
    EXPECT_LT (lengths[0], lengths[1]);
    // 1.5 × 6.5 s at 48 kHz is 468000 samples, compared after removing the 100 input samples.
    EXPECT_GT (lengths[1] - 100, (int)(1.5 * 6.5 * rate)); // one and a half decay times of damper 10
}

TEST (RenderFile, stateFileAppliesAndOptionsOverrideIt)
{
    ScratchFolder dir;
    const double rate = 44100.0;
    auto input = testSignal (2, 20000, rate);
    writeAudio (dir / "in.wav", input, rate, 32);

    // The state holds damper 8, mix 70 and delay 30; only mix is overridden on the command line.
    ASSERT_TRUE (saveStateWithDamper8Mix70Delay30 (dir / "saved.state"));

    auto run =
        runNimbrel ({"render", (dir / "in.wav").getFullPathName(), (dir / "out.wav").getFullPathName(), "--state",
                     (dir / "saved.state").getFullPathName(), "--mix", "20", "--tail", "1", "--bits", "32f"});
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // Damper and delay come from the state and mix comes from the option. No --block was given, so
    // the default of 512 applies, and the tail is 44100 samples.
    auto expected = driveByHand (input, rate, 512, (int)std::ceil (1.0 * rate), {{2, "8"}, {3, "30"}, {4, "20"}});
    expectIdentical (readAudio (dir / "out.wav").audio, expected);
}

// A factory program applies after the state and keeps its Mix; the options override both.
TEST (RenderFile, programAppliesAfterTheStateAndOptionsOverrideIt)
{
    ScratchFolder dir;
    const double rate = 44100.0;
    auto input = testSignal (2, 20000, rate);
    writeAudio (dir / "in.wav", input, rate, 32);
    ASSERT_TRUE (saveStateWithDamper8Mix70Delay30 (dir / "saved.state"));

    // The program name is given in lower case while the factory name is "Vocal Plate", so names
    // must match regardless of case.
    auto run = runNimbrel ({"render", (dir / "in.wav").getFullPathName(), (dir / "out.wav").getFullPathName(),
                            "--state", (dir / "saved.state").getFullPathName(), "--program", "vocal plate", "--delay",
                            "12.5", "--tail", "1", "--bits", "32f"});
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // The expected values are the program's bass-cut corner and damper 4, the state's mix of 70,
    // which the program keeps, and the option's delay of 12.5.
    auto expected =
        driveByHand (input, rate, 512, (int)std::ceil (1.0 * rate),
                     {{1, "308.01968"}, {2, "4"}, {3, "12.5"}, {4, "70"}}); // Vocal Plate's corner, to the bit
    expectIdentical (readAudio (dir / "out.wav").audio, expected);
}

TEST (RenderFile, badInputGivesOneLineErrorAndWritesNothing)
{
    struct Case
    {
        const char* name;
        juce::StringArray extraArguments;
        const char* input;  // file name in the folder, prepared below
        const char* output; // file name in the folder
        const char* reason;
        int exitCode;
    };
    // Usage errors such as an unknown option exit with 2, and every other failure exits with 1.
    const Case cases[] = {
        {"missing input", {}, "absent.wav", "out.wav", "no such file", 1},
        {"input is a folder", {}, "folder", "out.wav", "it is a folder", 1},
        {"not audio", {}, "text.wav", "out.wav", "not a WAV, AIFF or FLAC file", 1},
        {"unsupported format", {}, "sound.ogg", "out.wav", "not a WAV, AIFF or FLAC file", 1},
        {"three channels", {}, "three.wav", "out.wav", "has 3 channels; only mono and stereo", 1},
        {"parameter out of range", {"--mix", "150"}, "in.wav", "out.wav", "Mix must be between 0 and 100 %", 1},
        {"parameter not a number", {"--delay", "soon"}, "in.wav", "out.wav", "Delay needs a number in ms", 1},
        {"damper out of range", {"--damper", "11"}, "in.wav", "out.wav", "Damper must be one of", 1},
        {"unknown option", {"--room", "big"}, "in.wav", "out.wav", "unknown option \"--room\"", 2},
        {"state not a state", {"--state", "text.wav"}, "in.wav", "out.wav", "is not a NIMBREL state", 1},
        {"state missing", {"--state", "nothing.state"}, "in.wav", "out.wav", "cannot read state file", 1},
        {"unknown program",
         {"--program", "Cathedral"},
         "in.wav",
         "out.wav",
         "no program is called \"Cathedral\" (programs: \"Default\", \"Vocal Plate\"",
         1},
        {"output folder missing", {}, "in.wav", "nowhere/out.wav", "the folder does not exist", 1},
        {"output is a folder", {}, "in.wav", "folder.wav", "it is a folder", 1},
        {"output type unknown", {}, "in.wav", "out.mp3", "unknown file type", 1},
        {"float in FLAC", {"--bits", "32f"}, "in.wav", "out.flac", "cannot hold 32-bit float", 1},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchFolder dir;
        // Each case starts from a fresh folder with the same fixtures: a valid stereo file, a
        // three-channel file, audio written under a .ogg name, a text file named .wav, and two
        // folders, one of them named like a WAV.
        writeAudio (dir / "in.wav", testSignal (2, 4800, 48000.0), 48000.0, 16);
        writeAudio (dir / "three.wav", testSignal (3, 4800, 48000.0), 48000.0, 16);
        writeAudio (dir / "sound.ogg", testSignal (2, 4800, 48000.0), 48000.0, 16);
        (dir / "text.wav").replaceWithText ("this is not audio\n");
        (dir / "folder").createDirectory();
        (dir / "folder.wav").createDirectory();
        // The folder listing taken before the run is compared with the one taken after it.
        auto before = dir.fileNames();

        juce::StringArray arguments{"render", (dir / c.input).getFullPathName(), (dir / c.output).getFullPathName()};
        for (auto& a : c.extraArguments)
            arguments.add (a == "text.wav" || a == "nothing.state" ? (dir / a).getFullPathName() : a);
        auto run = runNimbrel (arguments);

        EXPECT_EQ (run.exitCode, c.exitCode);
        // Every error starts with the program name and fits on one line, and nothing goes to
        // standard output.
        EXPECT_TRUE (run.err.startsWith ("nimbrel: ")) << run.err;
        EXPECT_TRUE (run.err.contains (c.reason)) << run.err;
        EXPECT_EQ (run.err.trim().indexOfChar ('\n'), -1) << run.err;
        EXPECT_EQ (run.out, "");
        EXPECT_EQ (dir.fileNames(), before); // nothing written, no temporary left behind
    }
}

TEST (Program, helpNamesEveryCommandAndOption)
{
    auto overview = runNimbrel ({"--help"});
    EXPECT_EQ (overview.exitCode, 0);
    for (auto* word : {"render", "demo", "ir", "Examples"})
        EXPECT_TRUE (overview.out.contains (word)) << word;

    auto render = runNimbrel ({"render", "--help"});
    EXPECT_EQ (render.exitCode, 0);
    for (auto* word : {"--power", "--bass-cut", "--damper", "--delay", "--mix", "--state", "--block", "--tail",
                       "--bits", "Hz", "ms", "%"})
        EXPECT_TRUE (render.out.contains (word)) << word;

    // Every factory program by name, in the overview and with the commands that take one.
    for (const auto* help : {&overview, &render})
        for (const auto& program : QVT::Programs::all())
            EXPECT_TRUE (help->out.contains (program.name)) << program.name;
    EXPECT_TRUE (render.out.contains ("--program NAME"));

    auto unknown = runNimbrel ({"reverb"});
    // An unknown command is a usage error with exit code 2, like the unknown option above.
    EXPECT_EQ (unknown.exitCode, 2);
    EXPECT_TRUE (unknown.err.contains ("unknown command")) << unknown.err;
}

} // namespace
