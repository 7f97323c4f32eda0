// The demo and impulse-response commands: what they write, and that it is the same every run.
#include "CliTestSupport.h"

#include <juce_graphics/juce_graphics.h>

using namespace nimbrel::test;

namespace
{
// True only when the file opens and its header is one that PNGImageFormat accepts.
bool isPng (const juce::File& file)
{
    juce::FileInputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().canUnderstand (stream);
}

TEST (IrCommand, writesTheStereoResponseAndItsPlot)
{
    ScratchFolder dir;
    // Damper 2 at 96 kHz, written as 32-bit float, with a plot of the response.
    auto run = runNimbrel ({"ir", (dir / "plate.wav").getFullPathName(), "--damper", "2", "--rate", "96000", "--bits",
                            "32f", "--plot", (dir / "plate.png").getFullPathName()});
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("T60 per octave")) << run.out;

    auto response = readAudio (dir / "plate.wav");
    EXPECT_EQ (response.sampleRate, 96000.0);
    EXPECT_EQ (response.audio.getNumChannels(), 2);
    // The impulse sample plus the default tail of damper 2: 1.5 x 1.1 s + 0.1 s + 0.25 s.
    EXPECT_EQ (response.audio.getNumSamples(), 1 + (int)std::ceil (2.0 * 96000.0));
    EXPECT_GT (response.audio.getMagnitude (0, response.audio.getNumSamples()), 0.0f);
    EXPECT_TRUE (isPng (dir / "plate.png"));
}

TEST (IrCommand, refusesABadPlotNameBeforeWritingAnything)
{
    ScratchFolder dir;
    auto run =
        runNimbrel ({"ir", (dir / "plate.wav").getFullPathName(), "--plot", (dir / "plate.jpg").getFullPathName()});
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("must end in .png")) << run.err;
    // The folder stays empty, so the plot name is checked before the response file is written.
    EXPECT_TRUE (dir.fileNames().isEmpty());
}

TEST (DemoCommand, writesDryWetAndPictureTheSameEveryRun)
{
    ScratchFolder dir;
    // The first run's bytes are kept so that the second run, written to another folder, must match
    // them byte for byte.
    juce::MemoryBlock first[4];
    const char* names[] = {"dry.wav", "wet-default.wav", "wet-damper10.wav", "demo.png"};
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE (run);
        auto folder = dir / ("demo" + juce::String (run));
        auto result = runNimbrel ({"demo", folder.getFullPathName()});
        ASSERT_EQ (result.exitCode, 0) << result.err;
        EXPECT_EQ (result.err, "");
        for (int f = 0; f < 4; ++f)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (folder.getChildFile (names[f]).loadFileAsData (bytes)) << names[f];
            if (run == 0)
                first[f] = bytes;
            else
                EXPECT_TRUE (bytes == first[f]) << names[f];
        }
    }

    auto dry = readAudio (dir / "demo0/dry.wav");
    auto wet = readAudio (dir / "demo0/wet-damper10.wav");
    EXPECT_EQ (dry.sampleRate, 48000.0);
    EXPECT_EQ (dry.audio.getNumChannels(), 2);
    EXPECT_NEAR (dry.audio.getMagnitude (0, dry.audio.getNumSamples()), 0.5f, 0.01f); // -6 dBFS
    // The wet file must run more than 9.75 s, or 468000 samples, past the dry one.
    EXPECT_GT (wet.audio.getNumSamples(), dry.audio.getNumSamples() + (int)(9.75 * 48000.0));
    EXPECT_TRUE (isPng (dir / "demo0/demo.png"));
}

TEST (DemoCommand, refusesAFileAsItsFolder)
{
    ScratchFolder dir;
    (dir / "taken").replaceWithText ("x");
    auto run = runNimbrel ({"demo", (dir / "taken").getFullPathName()});
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("it is a file")) << run.err;
}

} // namespace
