/*
 * Checks parseCommandLine on argument lists cut from one line of text: the settings it fills for
 * render, ir, demo and help, its defaults, and the reason it gives when it refuses. A result
 * either carries settings or leaves them empty and explains why in error, so each test asserts on
 * settings first and prints the error if they are missing. Parameter options are compared against
 * the ids from QVT::Parameters::describe rather than against literal strings.
 */
#include "CommandLine.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

using QVT::Cli::Command;
using QVT::Cli::parseCommandLine;
using QVT::Cli::SampleFormat;

namespace
{
juce::StringArray split (const char* line)
{
    // Splits on spaces, with double quotes keeping a quoted stretch together as one argument.
    return juce::StringArray::fromTokens (line, " ", "\"");
}

TEST (CommandLine, renderTakesEveryOptionInEitherSpelling)
{
    // Mixes the "--name value" and "--name=value" spellings, and "--delay -5" checks that a value
    // beginning with a dash is taken as the value and not as another option.
    auto parsed = parseCommandLine (split ("render in.wav out.flac --power off --bass-cut=200Hz --damper 10 "
                                           "--delay -5 --mix 50% --state s.bin --program=Piano --block 64 --tail=2.5 "
                                           "--bits 16"));
    ASSERT_TRUE (parsed.settings) << parsed.error;
    const auto& s = *parsed.settings;
    EXPECT_EQ (s.command, Command::render);
    EXPECT_EQ (s.inputPath, "in.wav");
    EXPECT_EQ (s.outputPath, "out.flac");
    EXPECT_EQ (s.statePath, "s.bin");
    EXPECT_EQ (s.program, "Piano");
    EXPECT_EQ (s.blockSize, 64);
    EXPECT_EQ (s.tailSeconds, 2.5);
    EXPECT_EQ (s.format, SampleFormat::int16);

    // Parameter texts pass through untouched and in order (a negative value is a value, not an option).
    const std::vector<std::pair<juce::String, juce::String>> expected{
        {QVT::Parameters::describe (QVT::Parameters::power).id, "off"},
        {QVT::Parameters::describe (QVT::Parameters::bassCut).id, "200Hz"},
        {QVT::Parameters::describe (QVT::Parameters::damper).id, "10"},
        {QVT::Parameters::describe (QVT::Parameters::delay).id, "-5"},
        {QVT::Parameters::describe (QVT::Parameters::mix).id, "50%"}};
    EXPECT_EQ (s.parameterTexts, expected);
}

TEST (CommandLine, defaultsAndOtherCommands)
{
    auto render = parseCommandLine (split ("render a.wav b.wav"));
    ASSERT_TRUE (render.settings);
    EXPECT_EQ (render.settings->blockSize, 512);
    // tailSeconds stays empty when --tail is not given, which leaves the tail length to be chosen
    // later.
    EXPECT_FALSE (render.settings->tailSeconds);
    EXPECT_EQ (render.settings->format, SampleFormat::int24);

    auto demo = parseCommandLine (split ("demo"));
    ASSERT_TRUE (demo.settings);
    EXPECT_EQ (demo.settings->command, Command::demo);
    EXPECT_EQ (demo.settings->directory, "nimbrel-demo");

    // ir accepts --damper, --rate, --plot and --bits, while the refusals below show that it does
    // not take --mix.
    auto ir = parseCommandLine (split ("ir r.wav --damper 3 --rate 96000 --plot r.png --bits 32f"));
    ASSERT_TRUE (ir.settings) << ir.error;
    EXPECT_EQ (ir.settings->sampleRate, 96000.0);
    EXPECT_EQ (ir.settings->plotPath, "r.png");
    EXPECT_EQ (ir.settings->format, SampleFormat::float32);
}

TEST (CommandLine, helpForTheOverviewAndEachCommand)
{
    struct Case
    {
        const char* line;
        const char* topic;
    };
    // --help or -h anywhere after a command, even after its other arguments, asks for that
    // command's help. With no command, or an empty line, the topic is empty and stands for the
    // overview.
    for (auto c :
         {Case{"", ""}, Case{"--help", ""}, Case{"-h", ""}, Case{"help render", "render"},
          Case{"render --help", "render"}, Case{"ir out.wav --damper 3 -h", "ir"}, Case{"demo --help", "demo"}})
    {
        SCOPED_TRACE (c.line);
        auto parsed = parseCommandLine (split (c.line));
        ASSERT_TRUE (parsed.settings);
        EXPECT_EQ (parsed.settings->command, Command::help);
        EXPECT_EQ (parsed.settings->helpTopic, c.topic);
    }
}

TEST (CommandLine, refusesBadArgumentsWithAReason)
{
    struct Case
    {
        const char* line;
        const char* reason;
    };
    // Each reason is a fragment that must appear somewhere in the error, so the message may say
    // more around it. "99999999999" does not fit an int and must be refused rather than wrapped.
    const Case cases[] = {
        {"play a.wav", "unknown command \"play\""},
        {"render a.wav b.wav --reverb 3", "unknown option \"--reverb\" for render"},
        {"render a.wav b.wav -x", "unknown option \"-x\""},
        {"ir a.wav --mix 50", "unknown option \"--mix\" for ir"},
        {"demo --damper 3", "unknown option \"--damper\" for demo"},
        {"render a.wav b.wav --mix", "--mix needs a value"},
        {"render a.wav", "render needs an input and an output file"},
        {"render a.wav b.wav c.wav", "render needs an input and an output file"},
        {"ir", "ir needs one output file"},
        {"demo one two", "demo takes at most one folder"},
        {"render a.wav b.wav --block 0", "--block needs a whole number of samples from 1 to 16384"},
        {"render a.wav b.wav --block 1.5", "--block needs a whole number"},
        {"render a.wav b.wav --block 99999999999", "--block needs a whole number"},
        {"render a.wav b.wav --tail -1", "--tail needs seconds from 0 to 600"},
        {"render a.wav b.wav --tail nan", "--tail needs seconds"},
        {"render a.wav b.wav --tail 1e9", "--tail needs seconds"},
        {"render a.wav b.wav --tail 2s", "--tail needs seconds"},
        {"render a.wav b.wav --bits 8", "--bits must be 16, 24 or 32f"},
        {"ir a.wav --rate 44.1k", "--rate needs a whole number of Hz"},
        {"ir a.wav --rate 1000", "--rate needs a whole number of Hz"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        auto parsed = parseCommandLine (split (c.line));
        EXPECT_FALSE (parsed.settings);
        EXPECT_TRUE (parsed.error.contains (c.reason)) << parsed.error;
        // Every refusal fits on one line, with no carriage return or line feed.
        EXPECT_FALSE (parsed.error.containsAnyOf ("\r\n"));
    }
}

} // namespace
