/*
 * Runs the plug-in the way a host would. The constructor creates it through createPluginFilter and
 * sets the bus layout; prepare sets precision, rate and block size; process splits a buffer into
 * blocks of the prepared size. Parameter, program and state calls go through the processor's own
 * parameter objects and text conversion, and a refused input returns a one-line reason. prepare
 * must come before process, since the block loop steps by blockSize, which is 0 until then.
 */
#include "HostRig.h"

#include "DecimalNumber.h"
#include "ParameterTable.h"

#include <cmath>
#include <limits>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace QVT
{
namespace
{
juce::AudioProcessor::BusesLayout busesFor (HostRig::Layout layout)
{
    juce::AudioProcessor::BusesLayout buses;
    auto mono = juce::AudioChannelSet::mono();
    auto stereo = juce::AudioChannelSet::stereo();
    // Example: monoToStereo gives a mono input and a stereo output; only stereoToStereo gets a
    // stereo input, and only monoToMono a mono output.
    buses.inputBuses.add (layout == HostRig::Layout::stereoToStereo ? stereo : mono);
    buses.outputBuses.add (layout == HostRig::Layout::monoToMono ? mono : stereo);
    return buses;
}

// Characters of the plain decimal number the text starts with; 0 when it starts with none.
int numberLength (const juce::String& text)
{
    const auto number = readDecimalNumber (text.toStdString());
    return number ? (int)number->length : 0;
}

// The unit a float parameter appends to its number ("Hz", "ms", "%").
juce::String unitOf (const juce::RangedAudioParameter& parameter)
{
    // Null when the ID is not in the parameter table, which gives an empty unit.
    const auto* description = Parameters::find (parameter.getParameterID().toStdString());
    return description != nullptr ? juce::String (description->unit) : juce::String();
}

double displayedNumber (const juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // The number the parameter displays at that normalised value, so range checks use the units
    // the user types.
    return readLeadingNumber (parameter.getText (normalisedValue, 0).toStdString());
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}
} // namespace

HostRig::HostRig (Layout layout)
{
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    // Ownership moves to processor only when the result is a BaseProcessor; otherwise created
    // deletes it at scope end.
    processor.reset (dynamic_cast<BaseProcessor*> (created.get()));
    jassert (processor != nullptr);
    if (processor != nullptr)
        created.release(); // now owned as the product's processor

    // A refused layout trips only the debug assertion.
    auto accepted = processor->setBusesLayout (busesFor (layout));
    jassertquiet (accepted);
}

HostRig::~HostRig() = default;

HostRig::Layout HostRig::layoutForInputChannels (int numInputChannels) noexcept
{
    // Any count other than 1, including 0 or 6, gives stereo-to-stereo.
    return numInputChannels == 1 ? Layout::monoToStereo : Layout::stereoToStereo;
}

void HostRig::prepare (double newSampleRate, int maximumBlockSize, bool doublePrecision)
{
    jassert (newSampleRate > 0.0 && maximumBlockSize > 0);
    sampleRate = newSampleRate;
    blockSize = maximumBlockSize;

    // Precision is set before prepareToPlay, so the processor prepares for the sample type process
    // will pass.
    processor->setProcessingPrecision (doublePrecision ? juce::AudioProcessor::doublePrecision
                                                       : juce::AudioProcessor::singlePrecision);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
}

template <typename Sample>
void HostRig::processInBlocks (juce::AudioBuffer<Sample>& buffer) noexcept
{
    jassert (buffer.getNumChannels() >= getNumChannels());
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto numChannels = getNumChannels();
    const auto total = buffer.getNumSamples();

    // Example: 1000 samples with blockSize 512 make blocks of 512 and 488; the last block is
    // shorter, never padded.
    for (int start = 0; start < total; start += blockSize)
    {
        // A view of the block: the buffer keeps up to 32 channel pointers inline, no allocation.
        juce::AudioBuffer<Sample> block (channels, numChannels, start, juce::jmin (blockSize, total - start));
        // The one member MIDI buffer serves every block, so nothing is allocated per block.
        processor->processBlock (block, midi);
    }
}

void HostRig::process (juce::AudioBuffer<float>& buffer) noexcept
{
    processInBlocks (buffer);
}
void HostRig::process (juce::AudioBuffer<double>& buffer) noexcept
{
    processInBlocks (buffer);
}

//==============================================================================
juce::RangedAudioParameter* HostRig::findParameter (const juce::String& parameterId) const
{
    // Linear search: parameters that are not ranged are skipped, and the first ID match wins.
    for (auto* parameter : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == parameterId)
                return ranged;
    return nullptr;
}

int HostRig::getParameterIndex (const juce::String& parameterId) const
{
    auto* parameter = findParameter (parameterId);
    return parameter != nullptr ? parameter->getParameterIndex() : -1;
}

void HostRig::setParameter (int index, float normalisedValue)
{
    // juce::Array's operator[] gives null for an out-of-range index, so a bad index does nothing;
    // the value is clamped first, so 1.5 sets 1.
    if (auto* parameter = processor->getParameters()[index])
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedValue));
}

float HostRig::getParameter (int index) const
{
    auto* parameter = processor->getParameters()[index];
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

juce::String HostRig::getParameterText (int index) const
{
    auto* parameter = processor->getParameters()[index];
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

juce::String HostRig::setParameterText (const juce::String& parameterId, const juce::String& text)
{
    auto* parameter = findParameter (parameterId);
    if (parameter == nullptr)
        return "unknown parameter " + quoted (parameterId);

    // Surrounding spaces are ignored, but error messages quote the text as given.
    auto trimmed = text.trim();

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        // Case is ignored, so "on" selects On; the matched entry, not the user's text, is
        // converted to a value.
        for (auto& entry : choice->choices)
        {
            if (entry.equalsIgnoreCase (trimmed))
            {
                parameter->setValueNotifyingHost (parameter->getValueForText (entry));
                return {};
            }
        }
        return parameterId + " must be one of " + choice->choices.joinIntoString (", ") + ", not " + quoted (text);
    }

    auto unit = unitOf (*parameter);
    auto length = numberLength (trimmed);
    // Whatever follows the number must be empty or the unit in any case: "109 hz" passes, "109
    // kHz" is refused.
    auto rest = trimmed.substring (length).trim();
    if (length == 0 || (rest.isNotEmpty() && !rest.equalsIgnoreCase (unit)))
        return parameterId + " needs a number" + (unit.isNotEmpty() ? " in " + unit : juce::String()) + ", not " +
               quoted (text);

    // Dereferenced only after a nonzero length showed that a number was read.
    auto number = readDecimalNumber (trimmed.toStdString())->value;
    auto lowest = displayedNumber (*parameter, 0.0f);
    auto highest = displayedNumber (*parameter, 1.0f);
    if (!std::isfinite (number) || number < lowest || number > highest)
        return parameterId + " must be between " + juce::String (lowest) + " and " + juce::String (highest) +
               (unit.isNotEmpty() ? " " + unit : juce::String()) + ", not " + quoted (text);

    // The trimmed text itself goes through getValueForText, so the parameter's own parsing decides
    // the value, clamped to 0..1.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, parameter->getValueForText (trimmed)));
    return {};
}

//==============================================================================
juce::String HostRig::loadState (const void* data, size_t sizeInBytes)
{
    // Blocks under 9 bytes or beyond int's range are refused, which keeps the int casts below in
    // range.
    if (data == nullptr || sizeInBytes < 9 || sizeInBytes > (size_t)std::numeric_limits<int>::max())
        return "not a NIMBREL state (wrong size)";

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int)sizeInBytes);
    if (xml == nullptr)
        return "not a NIMBREL state (no state header or unreadable contents)";
    // The root tag must match the parameter tree's state type.
    if (!xml->hasTagName (processor->getParameterTree().state.getType()))
        return "not a NIMBREL state (its root is " + quoted (xml->getTagName()) + ")";

    // At least one child's id attribute must name a known parameter; once one matches, || stops
    // calling findParameter.
    bool namesAParameter = false;
    for (auto* child : xml->getChildIterator())
        namesAParameter = namesAParameter || findParameter (child->getStringAttribute ("id")) != nullptr;
    if (!namesAParameter)
        return "not a NIMBREL state (it holds none of the parameters)";

    // Only after every check passes does the block reach setStateInformation, which parses it
    // again.
    processor->setStateInformation (data, (int)sizeInBytes);
    return {};
}

juce::String HostRig::selectProgram (const juce::String& name)
{
    juce::StringArray names;
    // Names are collected only up to a match, so the error lists every program only when none
    // matched.
    for (int i = 0; i < processor->getNumPrograms(); ++i)
    {
        if (processor->getProgramName (i).equalsIgnoreCase (name))
        {
            processor->applyProgram (processor->getProgram (i));
            return {};
        }
        names.add (quoted (processor->getProgramName (i)));
    }
    return "no program is called " + quoted (name) + " (programs: " + names.joinIntoString (", ") + ")";
}

juce::String HostRig::loadStateFile (const juce::File& file)
{
    juce::MemoryBlock block;
    // A missing file and a failed read give the same message.
    if (!file.existsAsFile() || !file.loadFileAsData (block))
        return "cannot read state file " + quoted (file.getFullPathName());

    auto error = loadState (block.getData(), block.getSize());
    // A failure reads, for example, "\"x.state\" is not a NIMBREL state (wrong size)".
    return error.isEmpty() ? error : quoted (file.getFullPathName()) + " is " + error;
}

juce::MemoryBlock HostRig::saveState()
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return block;
}

//==============================================================================
double HostRig::getMeter() const
{
    // Meter 0 is the one the editor's needle reads.
    return processor->getMeterValue (0);
}

int HostRig::getNumInputChannels() const
{
    return processor->getTotalNumInputChannels();
}
int HostRig::getNumOutputChannels() const
{
    return processor->getTotalNumOutputChannels();
}
int HostRig::getNumChannels() const
{
    // Example: mono in and stereo out gives 2, so process buffers carry two channels.
    return juce::jmax (getNumInputChannels(), getNumOutputChannels());
}

} // namespace QVT
