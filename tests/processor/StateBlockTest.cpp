/*
 * Tests the binary state block the processor writes and reads, built here by blockWithText as a
 * magic number, a length field, the UTF-8 XML text and a zero byte. The tests check the exact
 * bytes of a fresh instance, a byte-identical round trip, and blocks that must change nothing.
 * They also check that partial documents restore what they hold and default the rest, and that the
 * length field bounds the text. Each test compares whole states through stateOf, or display texts
 * through texts, so any change to any parameter shows.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace nimbrel::test;

namespace
{
juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// lengthAdjustment makes the length field disagree with the text actually written, in either
// direction. MemoryOutputStream writes both integers little-endian.
juce::MemoryBlock blockWithText (const juce::String& xml, int lengthAdjustment = 0)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int)xml.getNumBytesAsUTF8() + lengthAdjustment);
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The display text of each parameter in host order, so two instances can be compared by what a
// user sees.
std::vector<juce::String> texts (QVT::NimbrelProcessor& p)
{
    std::vector<juce::String> result;
    for (auto* parameter : p.getParameters())
        result.push_back (parameter->getCurrentValueAsText());
    return result;
}

// Written documents start with this declaration followed by one space.
const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
} // namespace

TEST (StateBlock, freshInstanceWritesTheExactBlock)
{
    auto processor = makeProcessor();
    auto block = stateOf (*processor);

    // Values are written as the double text of each float, so 0.1f appears as 0.1000000014901161.
    // Damper appears as step 4.0, and the parameters appear in alphabetical order.
    const juce::String xml = header +
                             "<OK><PARAM id=\"BassCut\" value=\"0.1000000014901161\"/>"
                             "<PARAM id=\"Damper\" value=\"4.0\"/><PARAM id=\"Delay\" value=\"0.0\"/>"
                             "<PARAM id=\"Mix\" value=\"0.1659999936819077\"/><PARAM id=\"Power\" value=\"1.0\"/></OK>";
    EXPECT_EQ (block, blockWithText (xml));
    // Nine bytes of framing: 4 for the magic number, 4 for the length field and 1 for the closing
    // zero byte.
    EXPECT_EQ (block.getSize(), (size_t)xml.getNumBytesAsUTF8() + 9);
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], 0);
}

TEST (StateBlock, roundTripIsIdenticalAndRestoresEveryParameter)
{
    auto source = makeProcessor();
    source->getParameterTree()
        .getParameter (source->getParameterId (QVT::Parameters::mix))
        ->setValueNotifyingHost (0.75f);
    source->getParameterTree()
        .getParameter (source->getParameterId (QVT::Parameters::damper))
        ->setValueNotifyingHost (1.0f);
    source->getParameterTree()
        .getParameter (source->getParameterId (QVT::Parameters::power))
        ->setValueNotifyingHost (0.0f);
    auto saved = stateOf (*source);

    auto target = makeProcessor();
    target->setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_EQ (texts (*target), texts (*source));
    // Writing the restored instance's state again must give the same bytes as the saved block.
    EXPECT_EQ (stateOf (*target), saved);
}

TEST (StateBlock, malformedBlocksChangeNothing)
{
    // Every variant copies this block and then damages either the first byte, which holds the
    // magic number, or bytes 4 to 7, which hold the length field.
    auto good = blockWithText (header + "<OK><PARAM id=\"Mix\" value=\"0.9\"/></OK>");
    auto badMagic = good;
    static_cast<char*> (badMagic.getData())[0] = 'X';
    auto zeroLength = good;
    zeroLength.copyFrom ("\0\0\0\0", 4, 4);
    auto negativeLength = good;
    negativeLength.copyFrom ("\xff\xff\xff\xff", 4, 4);
    auto mostNegativeLength = good;
    mostNegativeLength.copyFrom ("\0\0\0\x80", 4, 4);

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        // A negative size means the whole block is passed. Otherwise the block is cut to that many
        // bytes, so 8 leaves the framing without any text.
        int size;
    };
    const Case cases[] = {
        {"eight bytes", good, 8},
        {"empty", good, 0},
        {"wrong magic", badMagic, (int)badMagic.getSize()},
        {"zero length", zeroLength, (int)zeroLength.getSize()},
        {"negative length", negativeLength, (int)negativeLength.getSize()},
        {"most negative length", mostNegativeLength, (int)mostNegativeLength.getSize()},
        {"not xml", blockWithText ("this is not xml"), -1},
        {"other root", blockWithText (header + "<STATE><PARAM id=\"Mix\" value=\"0.9\"/></STATE>"), -1},
        {"truncated xml", blockWithText (header + "<OK><PARAM id=\"Mix\" value=\"0.9\"/>"), -1},
        // JUCE 7.0.5's XML reader loops for ever on this one (found by fuzzing a damaged project).
        {"instruction before text", blockWithText (header + "<OK><?x ?>text<PARAM id=\"Mix\" value=\"0.9\"/></OK>"),
         -1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor();
        auto before = stateOf (*processor);
        processor->setStateInformation (c.block.getData(), c.size < 0 ? (int)c.block.getSize() : c.size);
        EXPECT_EQ (stateOf (*processor), before);
    }

    auto processor = makeProcessor();
    auto before = stateOf (*processor);
    // A null pointer with a nonzero size must also leave the state as it was.
    processor->setStateInformation (nullptr, 100);
    EXPECT_EQ (stateOf (*processor), before);
}

// States are read forward: a parameter the state lacks (saved before it existed) takes its
// default, not the value it had, and an entry this version does not know is dropped; the state
// written afterwards is this version's, every parameter once, in the tree's order.
TEST (StateBlock, partialDocumentsRestoreWhatTheyContainAndDefaultTheRest)
{
    auto processor = makeProcessor();
    // Every parameter moves to the far end of its range from where it was, so any value left
    // unrestored by the document stands out.
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    // A lowercase root is accepted, unlike the STATE root refused above. BassCut's 7 ends up at
    // 1000 Hz, Delay's "abc" reads as 0.00 ms, the absent Damper and Power show their defaults,
    // and Unknown is dropped.
    auto block = blockWithText (header + "<ok><PARAM id=\"Mix\" value=\"0.5\"/><PARAM id=\"Delay\" value=\"abc\"/>"
                                         "<PARAM id=\"BassCut\" value=\"7\"/><PARAM id=\"Unknown\" value=\"3\"/></ok>");
    processor->setStateInformation (block.getData(), (int)block.getSize());

    std::vector<juce::String> expected{"On", "1000. Hz", "5", "0.00 ms", "50.00%"};
    EXPECT_EQ (texts (*processor), expected);

    // The written block is decoded back to XML to list the ids of its children in order.
    auto xml =
        juce::AudioProcessor::getXmlFromBinary (stateOf (*processor).getData(), (int)stateOf (*processor).getSize());
    ASSERT_NE (xml, nullptr);
    juce::StringArray order;
    for (auto* child : xml->getChildIterator())
        order.add (child->getStringAttribute ("id"));
    EXPECT_EQ (order.joinIntoString (","), "BassCut,Damper,Delay,Mix,Power");

    // A document that names no parameter of this product is no state of it: nothing changes.
    const auto before = stateOf (*processor);
    // A document whose only entry is an id this product lacks is refused as a whole.
    auto foreign = blockWithText (header + "<OK><PARAM id=\"Width\" value=\"0.5\"/></OK>");
    processor->setStateInformation (foreign.getData(), (int)foreign.getSize());
    EXPECT_EQ (stateOf (*processor), before);
}

TEST (StateBlock, lengthFieldBoundsTheText)
{
    auto xml = header + "<OK><PARAM id=\"Mix\" value=\"0.25\"/></OK>";

    // The length field claims 1000 more bytes than the block holds, yet the document still
    // restores Mix to 25%.
    auto longer = blockWithText (xml, 1000);
    auto processor = makeProcessor();
    processor->setStateInformation (longer.getData(), (int)longer.getSize());
    EXPECT_EQ (processor->getParameterTree()
                   .getParameter (processor->getParameterId (QVT::Parameters::mix))
                   ->getCurrentValueAsText(),
               juce::String ("25.00%"));

    auto shorter = blockWithText (xml, -6); // cuts "</OK>" and more: not a document any longer
    auto other = makeProcessor();
    other->setStateInformation (shorter.getData(), (int)shorter.getSize());
    EXPECT_EQ (
        other->getParameterTree().getParameter (other->getParameterId (QVT::Parameters::mix))->getCurrentValueAsText(),
        juce::String ("16.60%"));
}
