#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "CommandLine.h"

#include <cmath>

namespace nimbrel::fuzz
{
int rendererArguments (const std::uint8_t* data, std::size_t size)
{
    // One argument per line, as a shell would hand them over after word splitting.
    auto text =
        juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int)juce::jmin (size, (std::size_t)1 << 16));
    juce::StringArray arguments;
    arguments.addTokens (text, "\n", {});
    if (text.isEmpty())
        arguments.clear();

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
