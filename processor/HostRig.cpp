/*
 * Runs the product's processor without a plug-in host. It creates the processor through the
 * plug-in's creation function, fixes the bus layout and prepares it, then feeds buffers to it in
 * blocks of at most the prepared size. Parameters can be set by index, or by ID from text checked
 * against the parameter's choices, unit and displayed range. State loads report why a block is
 * refused, and return an empty string on success.
 */
#include "HostRig.h"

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
    // stereoToStereo is stereo both ways and monoToMono is mono both ways; any other layout gives
    // mono in with stereo out.
    buses.inputBuses.add (layout == HostRig::Layout::stereoToStereo ? stereo : mono);
    buses.outputBuses.add (layout == HostRig::Layout::monoToMono ? mono : stereo);
    return buses;
}

// A plain decimal number ("12", "-0.5", "1e3", ".25") at the start of the text; returns the
// number of characters it takes, 0 when the text does not start with one. Unlike strtod it
// takes no "inf", "nan" or hexadecimal forms.
int scanNumber (const juce::String& text)
{
    // The raw UTF-8 text ends in a null, so each scan stops at the end of the text.
    auto s = text.toRawUTF8();
    int i = 0;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    int digits = 0;
    while (juce::CharacterFunctions::isDigit (s[i]))
        ++i, ++digits;
    if (s[i] == '.')
    {
        ++i;
        while (juce::CharacterFunctions::isDigit (s[i]))
            ++i, ++digits;
    }
    // Digits are required before any exponent, so "." or "-" alone gives 0.
    if (digits == 0)
        return 0;
    // An exponent counts only when a digit follows: "1e3" takes 3 characters, while "1e" and "1ex"
    // take 1.
    if (s[i] == 'e' || s[i] == 'E')
    {
        int j = i + 1;
        if (s[j] == '+' || s[j] == '-')
            ++j;
        if (juce::CharacterFunctions::isDigit (s[j]))
        {
            while (juce::CharacterFunctions::isDigit (s[j]))
                ++j;
            i = j;
        }
    }
    // For example, "-0.5 dB" returns 4.
    return i;
}

// The unit a float parameter appends to its number ("Hz", "ms", "%").
juce::String unitOf (const juce::RangedAudioParameter& parameter)
{
    // The text of the default value with its leading number removed: "440 Hz" gives "Hz", and text
    // with no leading number is all unit.
    auto text = parameter.getText (parameter.getDefaultValue(), 0).trim();
    return text.substring (scanNumber (text)).trim();
}

double displayedNumber (const juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // getDoubleValue reads the leading number of the display text.
    return parameter.getText (normalisedValue, 0).getDoubleValue();
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}
} // namespace

HostRig::HostRig (Layout layout)
{
    // created owns the processor until the cast succeeds; after that, ownership passes to
    // processor.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    processor.reset (dynamic_cast<BaseProcessor*> (created.get()));
    jassert (processor != nullptr);
    if (processor != nullptr)
        created.release(); // now owned as the product's processor

    // A layout the processor refuses only trips an assertion.
    auto accepted = processor->setBusesLayout (busesFor (layout));
    jassertquiet (accepted);
}

HostRig::~HostRig() = default;

HostRig::Layout HostRig::layoutForInputChannels (int numInputChannels) noexcept
{
    // One input channel maps to mono in with stereo out; any other count maps to stereo both ways.
    return numInputChannels == 1 ? Layout::monoToStereo : Layout::stereoToStereo;
}

void HostRig::prepare (double newSampleRate, int maximumBlockSize, bool doublePrecision)
{
    jassert (newSampleRate > 0.0 && maximumBlockSize > 0);
    sampleRate = newSampleRate;
    blockSize = maximumBlockSize;

    // Precision and rate are set before prepareToPlay, so the processor sees them while preparing.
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

    // 1000 samples with a block size of 256 go as blocks of 256, 256, 256 and 232.
    for (int start = 0; start < total; start += blockSize)
    {
        // A view of the block: the buffer keeps up to 32 channel pointers inline, no allocation.
        juce::AudioBuffer<Sample> block (channels, numChannels, start, juce::jmin (blockSize, total - start));
        // The rig's own midi buffer is passed each time; BaseProcessor's processBlock ignores it.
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
    // A linear search; only ranged parameters can match an ID.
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
    // juce::Array's operator[] yields nullptr for an out-of-range index, so a bad index does
    // nothing; values are clamped to 0..1.
    if (auto* parameter = processor->getParameters()[index])
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedValue));
}

float HostRig::getParameter (int index) const
{
    auto* parameter = processor->getParameters()[index];
    // 0 for an unknown index.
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

    auto trimmed = text.trim();

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        // Choices match without case, but the stored entry's own spelling is converted, so "LOW"
        // selects "Low".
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
    auto numberLength = scanNumber (trimmed);
    auto rest = trimmed.substring (numberLength).trim();
    // Accepts a number alone or followed by the parameter's unit in any case: with unit "ms",
    // "20", "20 ms" and "20MS" pass, and "20 s" fails.
    if (numberLength == 0 || (rest.isNotEmpty() && !rest.equalsIgnoreCase (unit)))
        return parameterId + " needs a number" + (unit.isNotEmpty() ? " in " + unit : juce::String()) + ", not " +
               quoted (text);

    auto number = trimmed.substring (0, numberLength).getDoubleValue();
    // The bounds are the displayed numbers at the two ends of the normalised range.
    auto lowest = displayedNumber (*parameter, 0.0f);
    auto highest = displayedNumber (*parameter, 1.0f);
    if (!std::isfinite (number) || number < lowest || number > highest)
        return parameterId + " must be between " + juce::String (lowest) + " and " + juce::String (highest) +
               (unit.isNotEmpty() ? " " + unit : juce::String()) + ", not " + quoted (text);

    // The parameter's own parser converts the text, and the result is clamped.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, parameter->getValueForText (trimmed)));
    return {};
}

//==============================================================================
juce::String HostRig::loadState (const void* data, size_t sizeInBytes)
{
    // The processor takes an int size, so larger blocks are refused; fewer than nine bytes cannot
    // hold the eight-byte header plus any text.
    if (data == nullptr || sizeInBytes < 9 || sizeInBytes > (size_t)std::numeric_limits<int>::max())
        return "not a NIMBREL state (wrong size)";

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int)sizeInBytes);
    if (xml == nullptr)
        return "not a NIMBREL state (no state header or unreadable contents)";
    if (!xml->hasTagName (processor->valueTreeState.state.getType()))
        return "not a NIMBREL state (its root is " + quoted (xml->getTagName()) + ")";

    // One child whose id names a known parameter is enough; a block naming none gets this message
    // instead of being ignored by setStateInformation.
    bool namesAParameter = false;
    for (auto* child : xml->getChildIterator())
        namesAParameter = namesAParameter || findParameter (child->getStringAttribute ("id")) != nullptr;
    if (!namesAParameter)
        return "not a NIMBREL state (it holds none of the parameters)";

    processor->setStateInformation (data, (int)sizeInBytes);
    return {};
}

juce::String HostRig::loadStateFile (const juce::File& file)
{
    juce::MemoryBlock block;
    if (!file.existsAsFile() || !file.loadFileAsData (block))
        return "cannot read state file " + quoted (file.getFullPathName());

    auto error = loadState (block.getData(), block.getSize());
    // Errors are prefixed with the quoted path; success stays empty.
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
    // The engine's meter 0; 0 without an engine.
    return processor->dsp != nullptr ? processor->dsp->getMeterValue (0) : 0.0;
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
    // Buffers passed to process need at least this many channels, since input and output share
    // them in place.
    return juce::jmax (getNumInputChannels(), getNumOutputChannels());
}

} // namespace QVT
