#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <climits>
#include <cstring>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace nimbrel::fuzz
{
namespace
{
std::unique_ptr<juce::AudioProcessor> createInstance()
{
    // The parameter tree runs a timer, which needs a message manager. JUCE stays up until the
    // process ends: shutting it down from an exit handler would run after JUCE's own list of
    // objects to delete at shutdown (created later, so destroyed earlier) is gone.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

void checkBlockIsWellFormed (const juce::MemoryBlock& block)
{
    NIMBREL_FUZZ_CHECK (block.getSize() >= 9, "a saved state block holds at least its header and end byte");
    auto* bytes = static_cast<const unsigned char*> (block.getData());
    NIMBREL_FUZZ_CHECK (std::memcmp (bytes, "VC2!", 4) == 0, "a saved state block starts with its magic");
    const auto length = (std::uint32_t)bytes[4] | (std::uint32_t)bytes[5] << 8 | (std::uint32_t)bytes[6] << 16 |
                        (std::uint32_t)bytes[7] << 24;
    NIMBREL_FUZZ_CHECK (length == block.getSize() - 9, "the length field counts the text");
    NIMBREL_FUZZ_CHECK (bytes[block.getSize() - 1] == 0, "the block ends with a zero byte");
}
} // namespace

int pluginState (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t)INT_MAX)
        return 0;

    auto processor = createInstance();
    processor->setStateInformation (data, (int)size);

    for (auto* parameter : processor->getParameters())
    {
        const auto value = parameter->getValue();
        NIMBREL_FUZZ_CHECK (std::isfinite (value) && value >= 0.0f && value <= 1.0f,
                            "every parameter stays within its range whatever the block says");
    }

    // Whatever was loaded, the instance saves a well-formed block, and a fresh instance given
    // that block saves it back byte for byte.
    juce::MemoryBlock saved, again;
    processor->getStateInformation (saved);
    checkBlockIsWellFormed (saved);

    auto fresh = createInstance();
    fresh->setStateInformation (saved.getData(), (int)saved.getSize());
    fresh->getStateInformation (again);
    NIMBREL_FUZZ_CHECK (saved == again, "a saved state round-trips through a fresh instance unchanged");
    return 0;
}

} // namespace nimbrel::fuzz
