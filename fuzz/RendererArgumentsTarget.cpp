/*
 * A fuzz target for the renderer's command line. It splits the input into one argument per line
 * and builds an argv as main() would. It passes that through juce::ArgumentList, then hands the
 * texts to Cli::parseCommandLine. A refusal must say why. An acceptance must carry no error, with
 * a usable block size, rate and tail, and the file names its command needs.
 */
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "CommandLine.h"

#include <cmath>
#include <string>
#include <vector>

namespace nimbrel::fuzz
{
int rendererArguments (const std::uint8_t* data, std::size_t size)
{
    // One argument per line, as a shell would hand them over after word splitting: raw bytes,
    // not necessarily UTF-8, turned into strings the way the program's main() does.
    std::vector<std::string> words;
    // Non-empty input opens the first word, so "a\nb" gives two words and "\n" gives two empty
    // ones. Empty input gives no arguments at all.
    if (size > 0)
        words.emplace_back();
    // Reads at most the first 65536 bytes, which bounds the cost of each input.
    for (std::size_t i = 0; i < juce::jmin (size, (std::size_t)1 << 16); ++i)
    {
        // Zero bytes are dropped because a char* argument would end at them.
        if (data[i] == '\n')
            words.emplace_back();
        else if (data[i] != 0)
            words.back() += (char)data[i];
    }
    // argv[0] is the program name, as main() receives it. The word pointers stay valid because
    // words is not changed after this point.
    std::vector<char*> argv{const_cast<char*> ("nimbrel")};
    for (auto& word : words)
        argv.push_back (word.data());
    juce::StringArray arguments;
    for (auto& argument : juce::ArgumentList ((int)argv.size(), argv.data()).arguments)
        arguments.add (argument.text);

    const auto result = QVT::Cli::parseCommandLine (arguments);
    if (!result.settings.has_value())
    {
        NIMBREL_FUZZ_CHECK (result.error.isNotEmpty(), "a refusal says why");
        return 0;
    }

    NIMBREL_FUZZ_CHECK (result.error.isEmpty(), "accepted arguments carry no error");
    const auto& settings = *result.settings;
    NIMBREL_FUZZ_CHECK (settings.blockSize >= 1 && settings.blockSize <= 16384, "the block size is usable");
    NIMBREL_FUZZ_CHECK (std::isfinite (settings.sampleRate) && settings.sampleRate >= 8000.0 &&
                            settings.sampleRate <= 192000.0,
                        "the response rate is usable");
    if (settings.tailSeconds.has_value())
        NIMBREL_FUZZ_CHECK (std::isfinite (*settings.tailSeconds) && *settings.tailSeconds >= 0.0,
                            "the tail is a duration");
    if (settings.command == QVT::Cli::Command::render)
        NIMBREL_FUZZ_CHECK (settings.inputPath.isNotEmpty() && settings.outputPath.isNotEmpty(),
                            "render names both files");
    if (settings.command == QVT::Cli::Command::ir)
        NIMBREL_FUZZ_CHECK (settings.outputPath.isNotEmpty(), "ir names its output file");
    return 0;
}

} // namespace nimbrel::fuzz
