/*
 * Builds damaged copies of a state block that JUCE's hosting saved, by finding the bytes each
 * format's wrapper reads and rewriting only those. For VST3 the host state is JUCE binary XML
 * whose IComponent child holds the component bytes as base64: vst3Component decodes them,
 * withVst3ComponentBytes re-encodes replacement bytes, and withVst3Component joins the two around
 * an edit. The trailer functions build on that and count back from the component's end: the
 * 15-byte marker, and in front of it a 64-bit little-endian size. For LV2 the state is handled as
 * UTF-8 text, and lv2StateLiteral locates the quoted literal that the splicing functions cut
 * around.
 */
#include "StateDamage.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace nimbrel::test::damage
{
namespace
{
// The reader and the writer both use this tag, so a rewritten state is found again by
// vst3Component.
constexpr const char* componentTag = "IComponent";
// The marker's byte count without a terminator; the trailer offsets step back from the end by this
// and then by the 8-byte size field.
constexpr size_t markerSize = 15; // "JUCEPrivateData"

juce::String asText (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int)block.getSize());
}

juce::MemoryBlock asBlock (const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

// Where the wrapper's text property's literal sits in an LV2 state: [start, end) spans the quotes.
juce::Range<int> lv2StateLiteral (const juce::String& text)
{
    // The first quote after the property name opens the literal and the next quote closes it; the
    // returned range includes both quotes, hence end + 1.
    const auto property = text.indexOf ("StateString>");
    const auto start = text.indexOfChar (property, '"');
    const auto end = text.indexOfChar (start + 1, '"');
    jassert (property >= 0 && start > property && end > start);
    return {start, end + 1};
}
} // namespace

juce::MemoryBlock vst3Component (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    // When the block yields no XML or has no IComponent child, the result stays empty.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize()))
        if (auto* element = xml->getChildByName (componentTag))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

juce::MemoryBlock withVst3ComponentBytes (const juce::MemoryBlock& hostState, const void* data, size_t size)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    jassert (xml != nullptr);
    // Deleting first leaves exactly one IComponent child while keeping the host's other children.
    xml->deleteAllChildElementsWithTagName (componentTag);
    xml->createNewChildElement (componentTag)->addTextElement (juce::MemoryBlock (data, size).toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

juce::MemoryBlock withVst3Component (const juce::MemoryBlock& hostState,
                                     const std::function<void (juce::MemoryBlock&)>& edit)
{
    auto component = vst3Component (hostState);
    edit (component);
    return withVst3ComponentBytes (hostState, component.getData(), component.getSize());
}

std::uint64_t vst3TrailerSizeLimit (const juce::MemoryBlock& hostState)
{
    // For a 1000-byte component this gives 1000 - 15 - 16 = 969.
    return vst3Component (hostState).getSize() - markerSize - 2 * sizeof (std::uint64_t);
}

juce::MemoryBlock withVst3TrailerSize (const juce::MemoryBlock& hostState, std::uint64_t size)
{
    return withVst3Component (
        hostState,
        [size] (juce::MemoryBlock& component)
        {
            // Stored little-endian whatever the machine's order. The field sits directly in front
            // of the marker: in a 1000-byte component it fills bytes 977 to 984.
            const auto littleEndian = juce::ByteOrder::swapIfBigEndian (size);
            component.copyFrom (&littleEndian, (int)(component.getSize() - markerSize - sizeof (size)), sizeof (size));
        });
}

juce::MemoryBlock withVst3PrivateData (const juce::MemoryBlock& hostState,
                                       const std::function<void (juce::MemoryOutputStream&)>& write)
{
    return withVst3Component (hostState,
                              [&write] (juce::MemoryBlock& component)
                              {
                                  std::uint64_t oldSize = 0;
                                  const auto sizeAt = component.getSize() - markerSize - sizeof (oldSize);
                                  component.copyTo (&oldSize, (int)sizeAt, sizeof (oldSize));
                                  oldSize = juce::ByteOrder::swapIfBigEndian (oldSize);
                                  jassert (oldSize <= sizeAt);

                                  // For a 1000-byte component with a stored size of 100, sizeAt is
                                  // 977 and start is 877, so the plug-in's own block in front is
                                  // kept and only the private data and trailer are cut.
                                  const auto start = sizeAt - oldSize;
                                  component.setSize (start);
                                  // Appending mode, so writing resumes at start instead of
                                  // overwriting the kept block.
                                  juce::MemoryOutputStream out (component, true);
                                  write (out);
                                  // The new size counts only the bytes that write produced; the
                                  // marker follows it, rebuilding the trailer's layout.
                                  out.writeInt64 ((juce::int64) (out.getDataSize() - start));
                                  out.write ("JUCEPrivateData", markerSize);
                              });
}

juce::MemoryBlock withLv2StateText (const juce::MemoryBlock& hostState, const std::function<void (juce::String&)>& edit)
{
    const auto text = asText (hostState);
    const auto literal = lv2StateLiteral (text);
    // The value excludes both quotes. A literal spanning [10, 17) has its quotes at 10 and 16, so
    // replaceSection swaps the 5 characters from 11.
    auto value = text.substring (literal.getStart() + 1, literal.getEnd() - 1);
    edit (value);
    return asBlock (text.replaceSection (literal.getStart() + 1, literal.getLength() - 2, value));
}

juce::MemoryBlock withLv2StateLiteral (const juce::MemoryBlock& hostState, const juce::String& replacement)
{
    const auto text = asText (hostState);
    const auto literal = lv2StateLiteral (text);
    // Everything from the opening through the closing quote is replaced, so the replacement must
    // bring its own quotes.
    return asBlock (text.replaceSection (literal.getStart(), literal.getLength(), replacement));
}

juce::MemoryBlock withoutLv2StateProperty (const juce::MemoryBlock& hostState)
{
    const auto text = asText (hostState);
    const auto literal = lv2StateLiteral (text);
    // The last '<' before the property name starts the prefixed name; the cut runs from there
    // through the literal's closing quote, leaving anything after that quote.
    const auto property = text.substring (0, text.indexOf ("StateString>")).lastIndexOfChar ('<');
    return asBlock (text.replaceSection (property, literal.getEnd() - property, {}));
}

juce::String asTurtleStringBody (const void* bytes, size_t size)
{
    juce::String body;
    auto* chars = static_cast<const unsigned char*> (bytes);
    for (size_t i = 0; i < size; ++i)
    {
        const auto c = chars[i];
        if (c == '"' || c == '\\')
            body << '\\' << (char)c;
        else if (c >= 0x20 && c < 0x7f)
            body << (char)c;
        else
            body << "\\u" << juce::String::toHexString ((int)c).paddedLeft ('0', 4);
    }
    return body;
}

} // namespace nimbrel::test::damage
