// The factory programs through every way a user reaches them: a VST3 host's program list (sent to
// the controller and with the audio, or with the audio alone), an LV2 host's presets, the
// renderer's --program and "Load Preset..." of a listing exported after choosing the program.
// Each starts from a moved state, and each must end with the same values and the same sound.

#include "BaseEditor.h"
#include "FactoryBank.h"
#include "HostRig.h"
#include "HostTestSupport.h"
#include "MessagePump.h"
#include "PresetWriter.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

using namespace nimbrel::test;

namespace
{
using Values = std::array<float, QVT::Parameters::count>;
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** Every control away from its default and from every program: power off, Mix at 100 %. */
constexpr Values moved{0.0f, 0.8f, 1.0f, 0.7f, 1.0f};

/** What a program leaves: its own values, and the moved ones where it sets none (the bank's Mix). */
Values expectedAfter (const QVT::Program& program)
{
    auto values = moved;
    for (const auto& parameter : QVT::Parameters::table)
        if (program.setsParameter (parameter.index))
            values[(size_t)parameter.index] = program.values[(size_t)parameter.index];
    return values;
}

/** A short burst of noise, then the reverberation: enough to hear the cut, the plate, the delay
    and the mix. */
juce::AudioBuffer<float> testSignal()
{
    return noiseBuffer (16 * blockSize, 7, 0, 400);
}

/** What one way of choosing a program left: its values and what it played for the test signal. */
struct Outcome
{
    Values values{};
    juce::AudioBuffer<float> output;
};

//==============================================================================
// The plug-in in-process, as the renderer drives it.

void playSilence (QVT::HostRig& rig, int blocks)
{
    juce::AudioBuffer<float> silence (rig.getNumChannels(), blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        silence.clear();
        rig.process (silence);
    }
}

/** A rig prepared, moved and played for a while, as a session that has been running. */
std::unique_ptr<QVT::HostRig> movedRig()
{
    auto rig = std::make_unique<QVT::HostRig>();
    rig->prepare (rate, blockSize);
    for (int i = 0; i < QVT::Parameters::count; ++i)
        rig->setParameter (i, moved[(size_t)i]);
    playSilence (*rig, 4);
    return rig;
}

Outcome finish (QVT::HostRig& rig)
{
    playSilence (rig, 8);
    Outcome outcome{{}, testSignal()};
    for (int i = 0; i < QVT::Parameters::count; ++i)
        outcome.values[(size_t)i] = rig.getParameter (i);
    rig.process (outcome.output);
    return outcome;
}

Outcome byRendererProgram (const QVT::Program& program)
{
    auto rig = movedRig();
    EXPECT_EQ (rig->selectProgram (juce::String (program.name)), "");
    return finish (*rig);
}

/** The program chosen in one session and exported from its editor, then loaded in another. */
Outcome byExportedListing (const QVT::Program& program)
{
    const auto file = juce::File::createTempFile (".h");
    {
        auto rig = movedRig();
        EXPECT_EQ (rig->selectProgram (juce::String (program.name)), "");
        playSilence (*rig, 2);
        std::unique_ptr<juce::AudioProcessorEditor> editor (rig->getProcessor().createEditor());
        auto* panel = dynamic_cast<QVT::BaseEditor*> (editor.get());
        EXPECT_NE (panel, nullptr);
        if (panel != nullptr)
        {
            EXPECT_TRUE (QVT::PresetWriter::write (*panel, file));
        }
    }
    auto rig = movedRig();
    std::unique_ptr<juce::AudioProcessorEditor> editor (rig->getProcessor().createEditor());
    if (auto* panel = dynamic_cast<QVT::BaseEditor*> (editor.get()))
        panel->commands.loadPresetFrom (file);
    editor.reset();
    file.deleteFile();
    return finish (*rig);
}

//==============================================================================
// The built binaries, as a DAW loads them.

void playSilence (juce::AudioPluginInstance& plugin, int blocks)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        silence.clear();
        plugin.processBlock (silence, midi);
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }
}

std::unique_ptr<juce::AudioPluginInstance> movedPlugin (PluginFormat format)
{
    juce::String error;
    auto plugin = loadBuiltPlugin (format, rate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    if (plugin == nullptr)
        return nullptr;
    plugin->prepareToPlay (rate, blockSize);
    // A VST3 host sets the normalised values; an LV2 host the plain values, over their range.
    for (const auto& described : QVT::Parameters::table)
    {
        auto value = moved[(size_t)described.index];
        if (format == PluginFormat::lv2)
        {
            const auto range = QVT::Parameters::plainRange (described);
            value = (QVT::Parameters::toPlain (described, value) - range.minimum) / (range.maximum - range.minimum);
        }
        setParameter (*plugin, described.id, value);
    }
    playSilence (*plugin, 4);
    return plugin;
}

Outcome finish (juce::AudioPluginInstance& plugin, PluginFormat format)
{
    playSilence (plugin, 8);
    Outcome outcome{storedValues (plugin, format), testSignal()};
    juce::MidiBuffer midi;
    for (int start = 0; start < outcome.output.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (outcome.output.getArrayOfWritePointers(), 2, start, blockSize);
        plugin.processBlock (block, midi);
    }
    return outcome;
}

int programNumber (juce::AudioPluginInstance& plugin, const char* name)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            return i;
    ADD_FAILURE() << name << " is not listed";
    return 0;
}

/** A host's program list: JUCE's VST3 hosting tells the controller and sends the change with the
    audio, as Ardour does; its LV2 hosting restores the bundle's preset. */
Outcome byHostProgramList (PluginFormat format, const QVT::Program& program)
{
    auto plugin = movedPlugin (format);
    if (plugin == nullptr)
        return {};
    plugin->setCurrentProgram (programNumber (*plugin, program.name.c_str()));
    return finish (*plugin, format);
}

// A change of the program parameter that reaches the VST3 processor with one block of audio and
// nowhere else, as hosts that send every change with the audio do.
namespace vst = Steinberg::Vst;

struct OnePoint final : public vst::IParamValueQueue
{
    OnePoint (vst::ParamID idToSend, vst::ParamValue valueToSend) : id (idToSend), value (valueToSend) {}
    vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset,
                                            vst::ParamValue& pointValue) override
    {
        if (index != 0)
            return Steinberg::kResultFalse;
        offset = 0;
        pointValue = value;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    vst::ParamID id;
    vst::ParamValue value;
};

struct OneChange final : public vst::IParameterChanges
{
    explicit OneChange (OnePoint& only) : point (only) {}
    Steinberg::int32 PLUGIN_API getParameterCount() override { return 1; }
    vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index == 0 ? &point : nullptr;
    }
    vst::IParamValueQueue* PLUGIN_API addParameterData (const vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    OnePoint& point;
};

struct ComponentOf final : public juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    vst::IComponent* component = nullptr;
};

void sendProgramWithTheAudio (juce::AudioPluginInstance& plugin, int number)
{
    auto* programParameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameterNamed (plugin, "Program"));
    ASSERT_NE (programParameter, nullptr);
    ComponentOf visitor;
    plugin.getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);
    vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (visitor.component->queryInterface (vst::IAudioProcessor::iid, (void**)&processor), Steinberg::kResultOk);

    OnePoint point ((vst::ParamID)programParameter->getParameterID().getLargeIntValue(),
                    (double)number / (double)(plugin.getNumPrograms() - 1));
    OneChange changes (point);
    juce::AudioBuffer<float> audio (2, blockSize);
    audio.clear();
    vst::AudioBusBuffers in{}, out{};
    in.numChannels = out.numChannels = 2;
    std::array<float*, 2> channels{audio.getWritePointer (0), audio.getWritePointer (1)};
    in.channelBuffers32 = out.channelBuffers32 = channels.data();
    vst::ProcessData data;
    data.processMode = vst::kRealtime;
    data.symbolicSampleSize = vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = &changes;
    EXPECT_EQ (processor->process (data), Steinberg::kResultOk);
    processor->release();
}

Outcome byVst3AudioOnly (const QVT::Program& program)
{
    auto plugin = movedPlugin (PluginFormat::vst3);
    if (plugin == nullptr)
        return {};
    sendProgramWithTheAudio (*plugin, programNumber (*plugin, program.name.c_str()));
    return finish (*plugin, PluginFormat::vst3);
}

//==============================================================================
struct Way
{
    const char* name;
    std::function<Outcome (const QVT::Program&)> choose;
    /** Whether choosing the program that is current already applies it again. With the audio
        alone a repeated program is no choice: hosts that send a value every block, or again after
        a restore, must not throw the user's settings back to a program. */
    bool reappliesTheCurrentProgram = true;
};

const Way ways[] = {
    {"VST3 program list", [] (const auto& p) { return byHostProgramList (PluginFormat::vst3, p); }},
    {"VST3 program with the audio", byVst3AudioOnly, false},
    {"LV2 preset", [] (const auto& p) { return byHostProgramList (PluginFormat::lv2, p); }},
    {"Load Preset... of an exported listing", byExportedListing},
};
} // namespace

// Every program, chosen every way from the same moved state, leaves the values it stands for and
// plays the same as the renderer's --program (which applies the program table directly).
TEST (Programs, everyWayOfChoosingAProgramGivesTheSameValuesAndSound)
{
    for (const auto& program : QVT::Programs::all())
    {
        SCOPED_TRACE (program.name);
        const auto expected = expectedAfter (program);
        const auto reference = byRendererProgram (program);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (reference.values[i], expected[i]) << "--program, parameter " << i;

        for (const auto& way : ways)
        {
            SCOPED_TRACE (way.name);
            const auto outcome = way.choose (program);
            if (&program == &QVT::Programs::all().front() && !way.reappliesTheCurrentProgram)
            {
                // "Default" is current in a new instance.
                for (size_t i = 0; i < expected.size(); ++i)
                    EXPECT_NEAR (outcome.values[i], moved[i], 1e-6f) << "parameter " << i;
                continue;
            }
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR (outcome.values[i], expected[i], 1e-6f) << "parameter " << i;
            ASSERT_EQ (outcome.output.getNumSamples(), reference.output.getNumSamples());
            float largest = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < reference.output.getNumSamples(); ++i)
                    largest = std::max (
                        largest, std::abs (outcome.output.getSample (ch, i) - reference.output.getSample (ch, i)));
            EXPECT_LE (largest, 1e-6f) << "the output differs from --program's";
        }
    }
}

// The programs are listed by name, in the plug-in's order for VST3 and as lilv finds the bundle's
// presets for LV2.
TEST (Programs, everyProgramIsListedByName)
{
    for (auto format : {PluginFormat::vst3, PluginFormat::lv2})
    {
        SCOPED_TRACE (formatName (format));
        juce::String error;
        auto plugin = loadBuiltPlugin (format, rate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        const auto& programs = QVT::Programs::all();
        ASSERT_EQ (plugin->getNumPrograms(), (int)programs.size());
        std::map<juce::String, int> listed;
        for (int i = 0; i < plugin->getNumPrograms(); ++i)
            listed[plugin->getProgramName (i)] = i;
        for (size_t i = 0; i < programs.size(); ++i)
        {
            EXPECT_EQ (listed.count (programs[i].name), 1u) << programs[i].name;
            if (format == PluginFormat::vst3)
            {
                EXPECT_EQ (plugin->getProgramName ((int)i), juce::String (programs[i].name));
            }
        }
    }
}
