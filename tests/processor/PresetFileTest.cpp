// The preset listings "Load Preset..." reads, without an editor: what is accepted and what is
// refused with which reason.

#include "PresetFile.h"

#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Every listing is read under the name "name", which becomes the program's name.
QVT::PresetFile::Reading read (const std::string& text)
{
    return QVT::PresetFile::read (text.data(), text.size(), "name");
}

const std::string header = "Preset for NIMBREL\r\n\r\n";
// The defaults as an export writes them: names in alphabetical order, Damper as its step index,
// and Power as its index followed by its step's name.
const std::string defaults = header + "BassCut: 0.1\r\nDamper: 4\r\nDelay: 0\r\nMix: 0.166\r\nPower: 1 On\r\n";
} // namespace

TEST (PresetFile, readsTheListingInAnyOrderWithEitherLineEnd)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::array<float, QVT::Parameters::count> values; // normalised, by index
    };
    // In the second case "Damper: 9 10" is step 9 with its shown name, read as 1.0. "Power: 0"
    // gives the index alone. A missing Power or Mix takes its default of 1 or 0.166. "Size: big"
    // is passed over, not refused.
    const Case cases[] = {
        {"the defaults, as exported", defaults, {1.0f, 0.1f, 4.0f / 9.0f, 0.0f, 0.166f}},
        {"line feeds, other order, a toggle's index alone",
         "Preset for NIMBREL\n\nPower: 0\nMix: 0.33333334\nDelay: 1\nDamper: 9 10\nBassCut: 1e-05\n",
         {0.0f, 1.0e-5f, 1.0f, 1.0f, 1.0f / 3.0f}},
        {"a byte-order mark and blank lines",
         "\xef\xbb\xbf" + defaults + "\r\n\r\n",
         {1.0f, 0.1f, 4.0f / 9.0f, 0.0f, 0.166f}},
        {"six digits from an older export",
         header + "BassCut: 0.1\r\nDamper: 0\r\nDelay: 0\r\nMix: 0.333333\r\nPower: 1 On\r\n",
         {1.0f, 0.1f, 0.0f, 0.0f, 0.333333f}},
        // Read forward: what a listing lacks takes its default, what this version lacks is passed over.
        {"written before Mix and Power existed",
         header + "BassCut: 0.5\r\nDamper: 9\r\nDelay: 0.25\r\n",
         {1.0f, 0.5f, 1.0f, 0.25f, 0.166f}},
        {"with a setting of a later version",
         header + "Width: 0.7\r\nMix: 0.5\r\nSize: big\r\n",
         {1.0f, 0.1f, 4.0f / 9.0f, 0.0f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto reading = read (c.text);
        ASSERT_TRUE (reading.program.has_value()) << reading.error;
        EXPECT_EQ (reading.program->name, "name");
        // Even a listing that names some parameters sets all of them, because absent ones take
        // their defaults.
        EXPECT_TRUE (reading.program->sets.all());
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ (reading.program->values[i], c.values[i]) << QVT::Parameters::table[i].id;
    }
}

// Each refused file says why, in one line a message box can show.
TEST (PresetFile, refusesDamagedForeignAndOversizedFilesWithTheReason)
{
    // The defaults plus maxBytes line feeds, which is more than the limit whatever the listing's
    // length.
    const std::string tooLarge = defaults + std::string (QVT::PresetFile::maxBytes, '\n');
    struct Case
    {
        const char* name;
        std::string text;
        const char* reason;
    };
    // "binary" passes its length, 23, so the embedded zero byte stays in the string. "cut inside
    // the header" shows that the reason quotes the partial product name. For the last case, the
    // 200 digits are cut in the reason and end with the mark written in the expected string.
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"oversized", tooLarge, "larger than any preset file (4178 bytes)"},
        {"binary", std::string ("Preset for NIMBREL\r\n\0\r\n", 23), "not a text file"},
        {"invalid UTF-8", header + "Mix: \xff\xfe\r\n", "not a text file"},
        {"another kind of file", "{\"knob_mode\": \"linear\"}\n", "not a NIMBREL preset file"},
        {"another product's preset", "Preset for OTHER\r\n\r\nMix: 0.5\r\n", "a preset for \"OTHER\", not for NIMBREL"},
        {"cut inside the header", "Preset for NIMB", "a preset for \"NIMB\""},
        {"the header alone, unterminated", "Preset for NIMBREL", "first line is incomplete"},
        {"cut inside a line", defaults.substr (0, defaults.size() - 6), "last line is incomplete"},
        {"a line without a value", header + "Mix 0.5\r\n", "not a setting: \"Mix 0.5\""},
        {"no setting this version has", header + "Size: 3\r\nWidth: 1\r\n", "it holds no setting of NIMBREL"},
        {"a setting twice", defaults + "Mix: 0.5\r\n", "names Mix twice"},
        {"a value above 1", header + "Mix: 1.5\r\n", "Mix: \"1.5\" is not a value from 0 to 1"},
        {"a value below 0", header + "Delay: -0.1\r\n", "Delay: \"-0.1\" is not a value from 0 to 1"},
        {"not a number", header + "BassCut: nan\r\n", "BassCut: \"nan\" is not a value"},
        {"a damper step past the last", header + "Damper: 10\r\n", "Damper: \"10\" is not one of its steps, 0 to 9"},
        {"a fractional step", header + "Damper: 4.5\r\n", "Damper: \"4.5\" is not one of its steps"},
        {"a choice whose name disagrees", header + "Power: 1 Off\r\n", "Power: \"1 Off\" is not one of its steps"},
        {"a long line is cut in the reason", header + "Mix: " + std::string (200, '7') + "\r\n",
         "Mix: \"777777777777777777777777777777777777777\xe2\x80\xa6\" is not"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto reading = read (c.text);
        EXPECT_FALSE (reading.program.has_value());
        // The expected reason is converted from UTF-8 because one of the case strings holds a
        // multibyte mark.
        EXPECT_TRUE (reading.error.contains (juce::String::fromUTF8 (c.reason))) << reading.error;
        // The reason must stay on one line so that a message box can show it.
        EXPECT_FALSE (reading.error.containsAnyOf ("\r\n"));
    }
}

TEST (PresetFile, aFileIsRefusedUnreadWhenMissingOrOversized)
{
    // The temporary file is named but not yet created, so the first reading reports it missing.
    juce::TemporaryFile temporary (".h");
    const auto file = temporary.getFile();
    EXPECT_EQ (QVT::PresetFile::readFile (file).error, juce::String ("the file does not exist"));
    ASSERT_TRUE (file.replaceWithText (juce::String (defaults), false, false, nullptr));
    const auto reading = QVT::PresetFile::readFile (file);
    ASSERT_TRUE (reading.program.has_value()) << reading.error;
    // A file's program takes the file name without its extension.
    EXPECT_EQ (reading.program->name, file.getFileNameWithoutExtension().toStdString());

    // Appending maxBytes spaces puts the file over the limit whatever its text, and readFile
    // refuses it with the size reason.
    ASSERT_TRUE (file.appendData (std::string (QVT::PresetFile::maxBytes, ' ').data(), QVT::PresetFile::maxBytes));
    EXPECT_TRUE (QVT::PresetFile::readFile (file).error.startsWith ("it is larger than any preset file"));
}

// A value written is the shortest text that reads back as the same float, in every locale.
TEST (PresetFile, valuesAreWrittenShortAndReadBackExactly)
{
    // 1/3 needs eight digits to read back as the same float. The float next above 0.5 needs
    // "0.50000006" to stay apart from 0.5.
    const std::pair<float, const char*> written[] = {
        {0.0f, "0"},        {1.0f, "1"},
        {4.0f, "4"},        {0.1f, "0.1"},
        {0.166f, "0.166"},  {1.0f / 3.0f, "0.33333334"},
        {1.0e-5f, "1e-05"}, {std::nextafter (0.5f, 1.0f), "0.50000006"},
    };
    for (const auto& [value, text] : written)
        EXPECT_EQ (QVT::PresetFile::formatValue (value), juce::String (text));

    // Steps of about 3.6e-4 give about 2770 values with irregular digits from the accumulated
    // float sums. Each value is written, read back through a whole listing, and must equal the
    // original float exactly.
    for (float value = 0.0f; value <= 1.0f; value += 0.0009765625f * 0.37f)
    {
        const auto text = (header + "BassCut: " + QVT::PresetFile::formatValue (value).toStdString() +
                           "\r\nDamper: 0\r\nDelay: 0\r\nMix: 0\r\nPower: 1\r\n");
        const auto reading = read (text);
        ASSERT_TRUE (reading.program.has_value()) << reading.error;
        ASSERT_EQ (reading.program->values[QVT::Parameters::bassCut], value) << text;
    }
}
