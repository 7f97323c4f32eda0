#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

/** Damage done to a state block that JUCE's hosting saved from the built plug-in, in the places
    where each format's wrapper reads it: what the host tests and the fuzz targets restore. */
namespace nimbrel::test::damage
{
//==============================================================================
// VST3: the host keeps the component's state (the plug-in's block, then the wrapper's trailer:
// private data, its size as 64 bits, and the marker "JUCEPrivateData") inside its own XML.

/** The component's state with `edit` applied, wrapped back the way the host stores it. */
juce::MemoryBlock withVst3Component (const juce::MemoryBlock& hostState,
                                     const std::function<void (juce::MemoryBlock&)>& edit);

/** The host's state with the component's bytes replaced whole. */
juce::MemoryBlock withVst3ComponentBytes (const juce::MemoryBlock& hostState, const void* data, size_t size);

/** The component's state as the host stores it; empty if there is none. */
juce::MemoryBlock vst3Component (const juce::MemoryBlock& hostState);

/** The largest private-data size that the trailer may name: everything in front of the trailer. */
std::uint64_t vst3TrailerSizeLimit (const juce::MemoryBlock& hostState);

/** The state with the trailer's size field set to `size`. */
juce::MemoryBlock withVst3TrailerSize (const juce::MemoryBlock& hostState, std::uint64_t size);

/** The state with the trailer's private data replaced by what `write` writes, its size to match. */
juce::MemoryBlock withVst3PrivateData (const juce::MemoryBlock& hostState,
                                       const std::function<void (juce::MemoryOutputStream&)>& write);

//==============================================================================
// LV2: the host keeps a Turtle document whose state holds the wrapper's text property.

/** The state with the wrapper's text property's value edited (the text between the quotes). */
juce::MemoryBlock withLv2StateText (const juce::MemoryBlock& hostState,
                                    const std::function<void (juce::String&)>& edit);

/** The state with the wrapper's text property's whole literal (quotes, type) replaced. */
juce::MemoryBlock withLv2StateLiteral (const juce::MemoryBlock& hostState, const juce::String& literal);

/** The state without the wrapper's text property. */
juce::MemoryBlock withoutLv2StateProperty (const juce::MemoryBlock& hostState);

/** `bytes` written as the body of a Turtle string literal, escaped so that it parses. */
juce::String asTurtleStringBody (const void* bytes, size_t size);

} // namespace nimbrel::test::damage
