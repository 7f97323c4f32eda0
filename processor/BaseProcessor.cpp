/*
 * Implements a JUCE plug-in processor that owns an engine (BaseDsp) and forwards audio, parameters
 * and preparation to it. Parameters are registered into a value tree state by index. At the start
 * of each block updateParameters pushes to the engine only the values that moved, or all of them
 * after a restore, a program change or a changed preparation. Programs and saved states are
 * written into the parameters through restoreValues, whose counter keeps the audio thread from
 * pushing a half-written set. finishCreation must run before audio starts, since prepareToPlay and
 * the block calls use the engine without checking for it.
 */
#include "BaseProcessor.h"

#include <NimbrelBuildInfo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace QVT
{
// Two rates are equal when the gap is at most the smallest normal double, or within one epsilon of
// the larger magnitude: 48000 and the next double above it match, while 44100 and 44100.001 do
// not.
bool sampleRatesEqual (double a, double b) noexcept
{
    // Infinities match only an infinity of the same sign; NaN matches nothing, itself included, so
    // a NaN rate always counts as a changed preparation.
    if (!(std::isfinite (a) && std::isfinite (b)))
        return a == b;

    auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<double>::min() ||
           difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<double>::epsilon();
}

// Stereo in and out by default; the parameter state has no undo manager.
BaseProcessor::BaseProcessor() :
    juce::AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    valueTreeState (*this, nullptr)
{
}

BaseProcessor::~BaseProcessor() = default;

// The order is engine, parameters, root type of the stored tree, then programs; the root type set
// here is the tag that setStateInformation and HostRig::loadState require of a restored state.
void BaseProcessor::finishCreation (std::unique_ptr<BaseDsp> engine)
{
    dsp = std::move (engine);
    createParameters();
    valueTreeState.state = juce::ValueTree (juce::Identifier ("OK"));
    createPresets();
}

const juce::String BaseProcessor::getName() const
{
    return BuildInfo::productName;
}

double BaseProcessor::getTailLengthSeconds() const
{
    // Without an engine the tail, like the meter below, reads as zero.
    return dsp != nullptr ? dsp->getTailLengthSeconds() : 0.0;
}

juce::AudioProcessorEditor* BaseProcessor::createEditor()
{
    // A product editor when a factory was set; otherwise JUCE's generic editor.
    if (editorFactory)
        return editorFactory (*this);
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::String BaseProcessor::getParameterId (int index) const
{
    // The bound is the table size, not numParameters, so an in-range slot that was never
    // registered returns its empty ID.
    return index >= 0 && index < maxParameters ? parameterIds[index] : juce::String();
}

double BaseProcessor::getMeterValue (int index) const
{
    return dsp != nullptr ? dsp->getMeterValue (index) : 0.0;
}

BaseProcessor::Preparation BaseProcessor::getLastPreparation() const noexcept
{
    // Four separate atomic loads; a preparation running meanwhile can yield a mix of old and new
    // values.
    return {lastSampleRate.load(), lastBlockSize.load(), lastNumInputChannels.load(), lastNumOutputChannels.load()};
}

//==============================================================================
void BaseProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    auto previousRate = lastSampleRate.load();
    auto inputs = getTotalNumInputChannels();
    auto outputs = getTotalNumOutputChannels();

    // A previous rate of zero means this is the first preparation, which re-arms the ignore-once
    // program rule. A later preparation that changes the rate, block size or channel counts makes
    // the next block send every value to the freshly prepared engine.
    if (previousRate == 0.0)
        ignoreNextProgramChange = true;
    else if (!sampleRatesEqual (previousRate, sampleRate) || lastBlockSize != maximumBlockSize ||
             lastNumInputChannels != inputs || lastNumOutputChannels != outputs)
        resendAllParameters = true;

    // Stored so the next preparation compares against this one.
    lastSampleRate = sampleRate;
    lastBlockSize = maximumBlockSize;
    lastNumInputChannels = inputs;
    lastNumOutputChannels = outputs;

    dsp->prepareToPlay (sampleRate, maximumBlockSize, inputs, outputs);

    // setLatencySamples is called only when the engine's latency differs from the reported one.
    if (dsp->getLatency() != getLatencySamples())
        setLatencySamples (dsp->getLatency());
}

void BaseProcessor::updateParameters() noexcept
{
    // Values half written by a restore wait for the rest; the block plays on with those sent.
    if (restoresUnderWay.load() > 0)
        return;

    // exchange clears the flag as it reads it, so one restore causes one full push, and
    // valuesRestored runs once, before the restored values are sent.
    const bool restored = restoreArrived.exchange (false);
    if (restored)
        dsp->valuesRestored();
    const bool resendAll = resendAllParameters.load() || restored;
    for (int i = 0; i < numParameters; ++i)
    {
        auto value = parameterValues[i]->load (std::memory_order_relaxed);
        // Each value is compared with the last value sent, not the previous block's value: from
        // 0.5, a value of 0.50005 stays unsent and 0.5002 is sent and becomes the new reference.
        if (resendAll || std::abs (lastSentValues[i] - value) >= 1.0e-4f)
        {
            lastSentValues[i] = value;
            dsp->parameterChanged (i, value);
        }
    }
    // Cleared only after a full pass; the early return above leaves this flag and restoreArrived
    // set, so a resend waits until the restore finishes.
    resendAllParameters = false;
}

template <typename Sample>
void BaseProcessor::processBlockInPlace (juce::AudioBuffer<Sample>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    // The first processed block ends the ignore-once window, so later program changes apply.
    ignoreNextProgramChange = false;
    updateParameters();

    // In place: each channel pointer is both input and output of the engine.
    auto* const* channels = buffer.getArrayOfWritePointers();
    if constexpr (std::is_same_v<Sample, float>)
        dsp->processFloat (buffer.getNumSamples(), channels, channels);
    else
        dsp->processDouble (buffer.getNumSamples(), channels, channels);
}

template <typename Sample>
void BaseProcessor::processBypassedInPlace (juce::AudioBuffer<Sample>& buffer)
{
    // With latency, the engine's own bypass path handles the block.
    if (getLatencySamples() != 0)
    {
        auto* const* channels = buffer.getArrayOfWritePointers();
        if constexpr (std::is_same_v<Sample, float>)
            dsp->processBypassedFloat (buffer.getNumSamples(), channels, channels);
        else
            dsp->processBypassedDouble (buffer.getNumSamples(), channels, channels);
        return;
    }

    // A buffer already marked cleared is silent and needs no clearing.
    if (buffer.hasBeenCleared())
        return;

    // Otherwise the input passes through in place, and only output channels beyond the main
    // input's count are zeroed: with one input and two outputs, channel 1 is cleared; a missing
    // main bus clears from channel 0.
    auto* mainInput = getBus (true, 0);
    auto firstExtra = mainInput != nullptr ? mainInput->getNumberOfChannels() : 0;
    for (int ch = firstExtra; ch < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void BaseProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBlockInPlace (buffer);
}
void BaseProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    processBlockInPlace (buffer);
}
void BaseProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBypassedInPlace (buffer);
}
void BaseProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    processBypassedInPlace (buffer);
}

bool BaseProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    auto in = layouts.getMainInputChannelSet();
    auto out = layouts.getMainOutputChannelSet();
    // Both main buses must be enabled, have at most two channels and use the same set: mono/mono
    // and stereo/stereo pass, mono in with stereo out fails.
    return !in.isDisabled() && !out.isDisabled() && in.size() <= 2 && out.size() <= 2 && in == out;
}

//==============================================================================
void BaseProcessor::registerParameter (int index, std::unique_ptr<juce::RangedAudioParameter> parameter,
                                       float defaultRawValue)
{
    // The ID is read before the parameter is moved into the tree.
    auto id = parameter->getParameterID();
    valueTreeState.createAndAddParameter (std::move (parameter));
    // A pointer to the tree's atomic raw value, read by updateParameters without locks. For a
    // float parameter over 0..1 the raw value equals the normalised one; for a choice it is the
    // index, hence the default passed as (float)defaultIndex below.
    parameterValues[index] = valueTreeState.getRawParameterValue (id);
    // Starting from the default, the first push sends only values that differ from it, unless a
    // resend is pending.
    lastSentValues[index] = defaultRawValue;
    parameterIds[index] = id;
    // numParameters counts registrations, and the loops visit only indices below it, so indices
    // are expected to run from 0 without gaps.
    ++numParameters;
}

void BaseProcessor::createFloatParameter_ (int index, const juce::String& name, float defaultValue,
                                           const juce::AudioParameterFloatAttributes& attributes, int versionHint)
{
    // Every float parameter is normalised 0..1; its ID is the name plus the version hint, and its
    // display text comes from the attributes.
    registerParameter (index,
                       std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (name, versionHint), name,
                                                                    juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                    defaultValue, attributes),
                       defaultValue);
}

void BaseProcessor::createFloatParameter (int index, const juce::String& name, float defaultValue,
                                          ValueToText valueToText, TextToValue textToValue, int versionHint)
{
    createFloatParameter_ (index, name, defaultValue,
                           juce::AudioParameterFloatAttributes()
                               .withStringFromValueFunction (std::move (valueToText))
                               .withValueFromStringFunction (std::move (textToValue))
                               .withMeta (false),
                           versionHint);
}

void BaseProcessor::createChoicesParameter (int index, const juce::String& name, const juce::StringArray& choices,
                                            int defaultIndex, int versionHint)
{
    registerParameter (index,
                       std::make_unique<juce::AudioParameterChoice> (juce::ParameterID (name, versionHint), name,
                                                                     choices, defaultIndex),
                       (float)defaultIndex);
}

void BaseProcessor::setParameterValue (int index, float normalisedValue)
{
    if (auto* parameter = valueTreeState.getParameter (parameterIds[index]))
    {
        // Begin and end around the set make the host see one complete gesture; listeners are also
        // told of the new value directly.
        parameter->beginChangeGesture();
        parameter->setValue (normalisedValue);
        parameter->sendValueChangedMessageToListeners (normalisedValue);
        parameter->endChangeGesture();
    }
}

//==============================================================================
int BaseProcessor::getNumPrograms()
{
    return (int)programs.size();
}
int BaseProcessor::getCurrentProgram()
{
    return currentProgram;
}

static int clampProgramIndex (int index, int count)
{
    // With 5 programs, -3 and 0 give 0, 2 stays 2, and 7 gives 4. An empty table would give -1, so
    // callers check for programs first.
    if (index < 1)
        return 0;
    return index >= count ? count - 1 : index;
}

void BaseProcessor::setCurrentProgram (int index)
{
    // The rule is for hosts that call for a program right after restoring a project. LV2 has no
    // such call: a program reaches the plug-in only as one of the bundle's presets, which the
    // user (or the project) chose, maybe before the first block; that one is always applied.
    if (ignoreNextProgramChange.exchange (false) && wrapperType != wrapperType_LV2)
        return;
    if (programs.empty())
        return;

    // An out-of-range request picks the nearest program instead of being refused.
    const auto chosen = clampProgramIndex (index, getNumPrograms());
    currentProgram = chosen;
    applyProgram (programs[(size_t)chosen]);
}

const Program& BaseProcessor::getProgram (int index) const noexcept
{
    // A function-local static, built once and returned by reference when no programs exist.
    static const Program none;
    return programs.empty() ? none : programs[(size_t)clampProgramIndex (index, (int)programs.size())];
}

void BaseProcessor::applyProgram (const Program& program)
{
    restoreValues (
        [&]
        {
            // Only flagged parameters change, and none at or past numParameters or the flag set's
            // size; the others keep their current values.
            for (int i = 0; i < juce::jmin ((int)program.sets.size(), numParameters); ++i)
                if (program.sets.test ((size_t)i))
                    if (auto* parameter = valueTreeState.getParameter (parameterIds[i]))
                        parameter->setValueNotifyingHost (program.values[(size_t)i]);
        });
}

template <typename Write>
void BaseProcessor::restoreValues (Write&& write)
{
    // The count rises before any write, and restoreArrived is set before the count falls, so when
    // updateParameters sees zero restores it also sees the arrival and pushes every value.
    ++restoresUnderWay;
    write();
    restoreArrived = true;
    --restoresUnderWay;
}

const juce::String BaseProcessor::getProgramName (int index)
{
    // The name of the clamped program; empty when there are no programs.
    return programs.empty() ? juce::String() : juce::String (getProgram (index).name);
}

//==============================================================================
void BaseProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The whole tree, parameters and root properties, is written as XML inside JUCE's binary
    // wrapper.
    auto state = valueTreeState.copyState();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

namespace
{
// A stored state is an XML declaration and one element tree; any further "<?" means damage.
bool holdsInstructionAfterDeclaration (const char* text, int length)
{
    if (length <= 0)
        return false;
    std::string_view xml (text, (size_t)length);
    // Leading whitespace is skipped, and all-whitespace text becomes empty. One leading
    // declaration up to "?>" is then removed, and any "<?" left counts. "<?xml ...?><S/>" passes,
    // while "<S><?p?>x</S>" is flagged.
    xml = xml.substr (std::min (xml.find_first_not_of (" \t\r\n"), xml.size()));
    if (xml.substr (0, 5) == "<?xml")
    {
        const auto end = xml.find ("?>");
        // A declaration that never closes is treated as damage.
        if (end == std::string_view::npos)
            return true;
        xml.remove_prefix (end + 2);
    }
    return xml.find ("<?") != std::string_view::npos;
}
} // namespace

void BaseProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;
    // JUCE's XML reader runs past the end of text that is not valid UTF-8, and never returns from a
    // processing instruction followed by text inside an element; a damaged project must leave the
    // settings as they are rather than crash or hang the host. The span checked is the one JUCE reads.
    if (sizeInBytes > 8)
    {
        auto* bytes = static_cast<const char*> (data);
        // The header's second 32-bit word, little-endian, is the declared text length. The smaller
        // of that length and the bytes present is checked: 100 bytes declaring 200 checks 92.
        const auto declared = (int)juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto length = juce::jmin (sizeInBytes - 8, declared);
        // JUCE reads no text for a length of zero or less; its UTF-8 check would overflow on INT_MIN.
        if (length <= 0)
            return;
        if (!juce::CharPointer_UTF8::isValidString (bytes + 8, length) ||
            holdsInstructionAfterDeclaration (bytes + 8, length))
            return;
    }
    // Blocks of eight bytes or fewer skip the checks above and go straight to JUCE's reader.
    auto xml = getXmlFromBinary (data, sizeInBytes);
    // There are three gates: the XML parsed, its root has the tree's type, and readForward found a
    // parameter. Failing any of them leaves the parameters untouched. The replace runs inside
    // restoreValues, so the audio thread waits for the whole state.
    if (xml != nullptr && xml->hasTagName (valueTreeState.state.getType()))
        if (auto complete = readForward (juce::ValueTree::fromXml (*xml)); complete.isValid())
            restoreValues ([&] { valueTreeState.replaceState (complete); });
}

juce::ValueTree BaseProcessor::readForward (const juce::ValueTree& restored) const
{
    // One entry per parameter, in the order the tree keeps them (by ID), as a new instance stores
    // them: a state saved before a parameter existed gives it its default (an entry without a
    // value), not the value it has now, and entries of parameters this version lacks are dropped.
    static const juce::Identifier entryType ("PARAM"), idProperty ("id");
    juce::StringArray ids (parameterIds, numParameters);
    // Sorted with case counting (false means not ignoring case).
    ids.sort (false);
    juce::ValueTree complete (restored.getType());
    complete.copyPropertiesFrom (restored, nullptr);
    auto found = 0;
    for (const auto& id : ids)
    {
        // The first child with the ID is taken; a child with the right ID but another type counts
        // as missing.
        auto entry = restored.getChildWithProperty (idProperty, id);
        if (entry.isValid() && entry.getType() == entryType)
        {
            complete.appendChild (entry.createCopy(), nullptr);
            ++found;
        }
        else
        {
            // With parameters "a" and "b" and a state holding "a" and "z", the result has "a"
            // copied, "b" as a bare entry (its default) and no "z". found is 1, so the result is
            // valid.
            complete.appendChild (juce::ValueTree (entryType, {{idProperty, id}}), nullptr);
        }
    }
    // A block that names none of them is no state of this product's, whatever its root says.
    return found > 0 ? complete : juce::ValueTree();
}

} // namespace QVT
