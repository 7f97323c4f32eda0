#include "FuzzCheck.h"
#include "FuzzTargets.h"
#include "HostedPlugin.h"
#include "StateDamage.h"

#include <cmath>

namespace nimbrel::fuzz
{
namespace
{
using test::PluginFormat;

/** One instance of a built plug-in, loaded through JUCE's hosting for the whole run, and the
    state it saved when fresh. */
struct HostedInstance
{
    explicit HostedInstance (PluginFormat format)
    {
        juce::String error;
        plugin = test::loadBuiltPlugin (format, 48000.0, blockSize, error);
        NIMBREL_FUZZ_CHECK (plugin != nullptr, error.toRawUTF8());
        plugin->prepareToPlay (48000.0, blockSize);
        playOneBlock();
        plugin->getStateInformation (saved);
        savedValues = parameterValues();
    }

    juce::String parameterValues() const
    {
        juce::String values;
        for (auto* p : plugin->getParameters())
        {
            const auto value = p->getValue();
            NIMBREL_FUZZ_CHECK (std::isfinite (value) && value >= 0.0f && value <= 1.0f,
                                "every parameter stays within its range whatever the state says");
            values << juce::String (value) << ' ';
        }
        return values;
    }

    // LV2 exchanges parameter changes with the plug-in inside processed blocks.
    void playOneBlock()
    {
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            NIMBREL_FUZZ_CHECK (std::isfinite (buffer.getMagnitude (ch, 0, blockSize)), "the output stays finite");
    }

    /** Restores `state`, plays, and checks that the instance's own saved state still restores it
        exactly afterwards. */
    void restoreDamaged (const juce::MemoryBlock& state)
    {
        plugin->setStateInformation (state.getData(), (int)state.getSize());
        playOneBlock();
        parameterValues();

        plugin->setStateInformation (saved.getData(), (int)saved.getSize());
        playOneBlock();
        NIMBREL_FUZZ_CHECK (parameterValues() == savedValues, "the saved state restores after any damaged one");
    }

    static constexpr int blockSize = 32;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MemoryBlock saved;
    juce::String savedValues;
};

HostedInstance& hosted (PluginFormat format)
{
    // JUCE stays up until the process ends (see PluginStateTarget.cpp); so does each instance.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
    if (format == PluginFormat::vst3)
    {
        static auto* vst3 = new HostedInstance (PluginFormat::vst3);
        return *vst3;
    }
    static auto* lv2 = new HostedInstance (PluginFormat::lv2);
    return *lv2;
}
} // namespace

void loadVst3Plugin()
{
    hosted (PluginFormat::vst3);
}
void loadLv2Plugin()
{
    hosted (PluginFormat::lv2);
}

int vst3State (const std::uint8_t* data, std::size_t size)
{
    auto& instance = hosted (PluginFormat::vst3);
    instance.restoreDamaged (test::damage::withVst3ComponentBytes (instance.saved, data, size));
    return 0;
}

int lv2State (const std::uint8_t* data, std::size_t size)
{
    auto& instance = hosted (PluginFormat::lv2);
    const auto text = test::damage::asTurtleStringBody (data, size);
    instance.restoreDamaged (test::damage::withLv2StateText (instance.saved, [&] (auto& t) { t = text; }));
    return 0;
}

} // namespace nimbrel::fuzz
