/*
 * Parses an exported preset listing into a Program and writes values back as text. read first
 * checks the bytes as a whole: size, valid text, and a header naming this product. It then walks
 * the lines, looks each ID up in Parameters::table, refuses duplicates and bad values through
 * readValue, and finally gives unnamed parameters their defaults. Any refusal returns at once with
 * no program and a one-line reason; readFile only adds file-level checks before handing the bytes
 * to read.
 */
#include "PresetFile.h"

#include "DecimalNumber.h"
#include "ParameterTable.h"

#include <NimbrelBuildInfo.h>

#include <array>
#include <charconv>
#include <string_view>
#include <variant>

namespace QVT::PresetFile
{
namespace
{
const std::string_view headerStart = "Preset for ";

Reading refuse (const juce::String& reason)
{
    return {std::nullopt, reason};
}

/** Text from the file as a message may show it: one line, at most 40 characters. */
juce::String shown (std::string_view text)
{
    auto result = juce::String::fromUTF8 (text.data(), (int)text.size());
    // A 50-character text keeps 39 characters plus an ellipsis, so what is shown is at most 40
    // characters; control characters and DEL become '?', which keeps the message on one line.
    if (result.length() > 40)
        result = result.substring (0, 39) + juce::String::charToString (0x2026);
    juce::String printable;
    for (auto c : result)
        printable += c < 0x20 || c == 0x7f ? juce::juce_wchar ('?') : c;
    return "\"" + printable + "\"";
}

/** The exact float of a plain decimal number, or nothing for any other text. */
std::optional<float> readFloat (std::string_view text)
{
    if (!readWholeDecimalNumber (text))
        return std::nullopt;
    // std::from_chars accepts no leading plus sign, so one admitted by the earlier check is
    // dropped here; from_chars also ignores the locale.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix (1);
    float value = 0.0f;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    // Characters the parse did not consume make the whole text invalid.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

/** A choice's index, "4", optionally followed by a space and the choice's own name, "1 On". */
std::optional<int> readChoice (const Parameters::Description& parameter, std::string_view text)
{
    const auto space = text.find (' ');
    const auto digits = text.substr (0, space);
    // Only one or two digits may come before the first space, so "04" reads as 4 and "100" is
    // refused outright.
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of ("0123456789") != std::string_view::npos)
        return std::nullopt;
    int index = 0;
    for (auto c : digits)
        index = index * 10 + (c - '0');
    if (index >= parameter.numChoices)
        return std::nullopt;
    // When a name follows, it must equal the indexed choice's text exactly, so "1 On" passes only
    // where choice 1 is On.
    if (space != std::string_view::npos && text.substr (space + 1) != parameter.choices[(size_t)index])
        return std::nullopt;
    return index;
}

/** The normalised value of one line's value text, or the reason it is refused. */
std::variant<float, juce::String> readValue (const Parameters::Description& parameter, std::string_view text)
{
    if (parameter.isChoice())
    {
        if (auto index = readChoice (parameter, text))
            return (float)*index / (float)(parameter.numChoices - 1);
        return juce::String (parameter.id) + ": " + shown (text) + " is not one of its steps, 0 to " +
               juce::String (parameter.numChoices - 1);
    }
    if (auto value = readFloat (text); value && *value >= 0.0f && *value <= 1.0f)
        return *value == 0.0f ? 0.0f : *value; // no negative zero
    return juce::String (parameter.id) + ": " + shown (text) + " is not a value from 0 to 1";
}
} // namespace

Reading read (const void* data, std::size_t size, const juce::String& name)
{
    if (size == 0 || data == nullptr)
        return refuse ("the file is empty");
    if (size > maxBytes)
        return refuse ("it is larger than any preset file (" + juce::String ((juce::int64)size) + " bytes)");

    std::string_view text (static_cast<const char*> (data), size);
    // A NUL byte or invalid UTF-8 anywhere refuses the whole file before any line is looked at.
    if (text.find ('\0') != std::string_view::npos || !juce::CharPointer_UTF8::isValidString (text.data(), (int)size))
        return refuse ("it is not a text file");
    if (text.substr (0, 3) == "\xef\xbb\xbf") // a byte-order mark some editors add
        text.remove_prefix (3);

    auto firstLine = text.substr (0, text.find ('\n'));
    // The header is compared with any trailing CR removed, so CR LF and LF files read alike.
    if (!firstLine.empty() && firstLine.back() == '\r')
        firstLine.remove_suffix (1);
    if (firstLine.substr (0, headerStart.size()) != headerStart)
        return refuse (juce::String ("it is not a ") + BuildInfo::productName + " preset file");
    if (const auto product = firstLine.substr (headerStart.size()); product != BuildInfo::productName)
        return refuse ("it is a preset for " + shown (product) + ", not for " + BuildInfo::productName);

    Program program;
    program.name = name.toStdString();
    std::array<bool, Parameters::count> seen{};
    auto known = 0;

    // start always sits on a newline, and the loop stops once that newline is the last byte. Every
    // setting line must therefore end in a newline, and a final line without one is refused as cut
    // short.
    for (size_t start = text.find ('\n'); start != std::string_view::npos && start + 1 < text.size();)
    {
        ++start;
        const auto end = text.find ('\n', start);
        if (end == std::string_view::npos)
            return refuse ("it is cut short: its last line is incomplete");
        auto line = text.substr (start, end - start);
        start = end;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix (1);
        if (line.empty())
            continue;

        const auto colon = line.find (": ");
        if (colon == std::string_view::npos)
            return refuse ("a line is not a setting: " + shown (line));
        const auto* parameter = Parameters::find (line.substr (0, colon));
        // Unknown IDs are skipped without their values being checked, and they do not count toward
        // known.
        if (parameter == nullptr)
            continue; // a setting of a later version
        if (seen[(size_t)parameter->index])
            return refuse (juce::String ("it names ") + parameter->id + " twice");
        seen[(size_t)parameter->index] = true;
        ++known;

        auto value = readValue (*parameter, line.substr (colon + 2));
        if (auto* reason = std::get_if<juce::String> (&value))
            return refuse (*reason);
        program.set (parameter->index, std::get<float> (value));
    }
    // A header with no newline skips the loop entirely and is caught here.
    if (text.find ('\n') == std::string_view::npos)
        return refuse ("it is cut short: its first line is incomplete");
    if (known == 0)
        return refuse (juce::String ("it holds no setting of ") + BuildInfo::productName);

    // Written before a parameter existed: the parameter as a new instance has it.
    for (const auto& parameter : Parameters::table)
        if (!seen[(size_t)parameter.index])
            program.set (parameter.index, parameter.defaultNormalised());

    return {program, {}};
}

Reading readFile (const juce::File& file)
{
    if (!file.existsAsFile())
        return refuse ("the file does not exist");
    const auto size = file.getSize();
    if (size > (juce::int64)maxBytes)
        return refuse ("it is larger than any preset file (" + juce::String (size) + " bytes)");

    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return refuse ("the file cannot be read");
    juce::MemoryBlock bytes;
    // Reading up to maxBytes + 1 bytes means a file that grew after getSize still reaches read's
    // size refusal.
    stream.readIntoMemoryBlock (bytes, (juce::int64)maxBytes + 1);
    return read (bytes.getData(), bytes.getSize(), file.getFileNameWithoutExtension());
}

juce::String formatValue (float value)
{
    std::array<char, 32> text{};
    // Tries 1, 2, … significant digits until readFloat maps the text back to the same float; a
    // text readFloat refuses compares unequal, so the loop moves on. For example, 0.1f already
    // matches at precision 1 and gives "0.1".
    for (int precision = 1;; ++precision)
    {
        const auto written =
            std::to_chars (text.data(), text.data() + text.size(), value, std::chars_format::general, precision);
        const std::string_view result (text.data(), (size_t)(written.ptr - text.data()));
        // Nine significant digits always read back as the same float.
        if (precision >= 9 || readFloat (result) == value)
            return juce::String (result.data(), result.size());
    }
}

} // namespace QVT::PresetFile
