/*
 * Turns the arguments after the program name into a Settings value without touching any file. The
 * first argument picks the command, or help; each later argument is either a positional path or an
 * option looked up in that command's table and applied through apply. Render and ir take each
 * parameter's own option name and keep its value as text for the parameter to check later; every
 * other option is parsed and range-checked here. Positional arguments are counted per command only
 * after every option has been applied.
 */
#include "CommandLine.h"

#include "DecimalNumber.h"
#include "ParameterTable.h"

#include <algorithm>

namespace QVT::Cli
{
namespace
{
enum class OptionKind
{
    parameter,
    state,
    program,
    block,
    tail,
    bits,
    rate,
    plot
};

// One accepted option: name is what follows "--", and parameterId is set only for parameter
// options.
struct Option
{
    const char* name;
    OptionKind kind;
    const char* parameterId = nullptr;
};

// Options each command accepts. Parameter options are the parameters' own (ID and option name
// from the parameter table); their values are texts in the parameter's own units, checked later by
// the parameter itself.
Option parameterOption (Parameters::Index index)
{
    const auto& parameter = Parameters::describe (index);
    return {parameter.option, OptionKind::parameter, parameter.id};
}

const std::vector<Option>& optionsFor (Command command)
{
    // Render accepts every parameter, then state, program, block, tail and bits; built once on
    // first use.
    static const std::vector<Option> render = []
    {
        std::vector<Option> options;
        for (const auto& parameter : Parameters::table)
            options.push_back (parameterOption (parameter.index));
        options.insert (options.end(), {{"state", OptionKind::state},
                                        {"program", OptionKind::program},
                                        {"block", OptionKind::block},
                                        {"tail", OptionKind::tail},
                                        {"bits", OptionKind::bits}});
        return options;
    }();
    // An impulse response is always the wet signal with the power on: it takes the parameters
    // that shape the sound.
    static const std::vector<Option> ir = []
    {
        // Only parameters with the sound role, and no state option, but rate and plot in addition.
        std::vector<Option> options;
        for (const auto& parameter : Parameters::table)
            if (parameter.role == Parameters::Role::sound)
                options.push_back (parameterOption (parameter.index));
        options.insert (options.end(), {{"program", OptionKind::program},
                                        {"rate", OptionKind::rate},
                                        {"tail", OptionKind::tail},
                                        {"bits", OptionKind::bits},
                                        {"block", OptionKind::block},
                                        {"plot", OptionKind::plot}});
        return options;
    }();
    // Demo and help accept no options, so any option given to them is reported as unknown.
    static const std::vector<Option> none;

    switch (command)
    {
        case Command::render:
            return render;
        case Command::ir:
            return ir;
        case Command::demo:
        case Command::help:
            break;
    }
    return none;
}

// "help" is not named here; as a first word it is caught earlier by isHelpFlag.
std::optional<Command> commandNamed (const juce::String& name)
{
    if (name == "render")
        return Command::render;
    if (name == "demo")
        return Command::demo;
    if (name == "ir")
        return Command::ir;
    return std::nullopt;
}

bool isHelpFlag (const juce::String& arg)
{
    return arg == "--help" || arg == "-h" || arg == "help";
}

// Digits only, so signs, spaces and decimal points are refused; at most nine digits, so
// getIntValue cannot overflow an int (999999999 fits). For example "0512" gives 512, while "+5"
// and "5.0" give nothing.
std::optional<int> strictInteger (const juce::String& text, int lowest, int highest)
{
    if (text.isEmpty() || !text.containsOnly ("0123456789") || text.length() > 9)
        return std::nullopt;
    auto value = text.getIntValue();
    if (value < lowest || value > highest)
        return std::nullopt;
    return value;
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// Upper bounds for --block (samples) and --tail (seconds).
constexpr int maxBlockSize = 16384;
constexpr double maxTailSeconds = 600.0;

// Applies one option's value; returns an error or an empty string.
juce::String apply (const Option& option, const juce::String& value, Settings& settings)
{
    // Error messages name the option as the user typed it, for example "--block".
    auto flag = juce::String ("--") + option.name;
    switch (option.kind)
    {
        case OptionKind::parameter:
            // Values are kept in command-line order; repeating an option adds a second pair rather
            // than replacing the first.
            settings.parameterTexts.emplace_back (option.parameterId, value);
            return {};

        case OptionKind::state:
            // For these three a later occurrence overwrites an earlier one.
            settings.statePath = value;
            return {};

        case OptionKind::plot:
            settings.plotPath = value;
            return {};

        case OptionKind::program:
            settings.program = value;
            return {};

        case OptionKind::block:
            if (auto size = strictInteger (value, 1, maxBlockSize))
            {
                settings.blockSize = *size;
                return {};
            }
            return flag + " needs a whole number of samples from 1 to " + juce::String (maxBlockSize) + ", not " +
                   quoted (value);

        case OptionKind::tail:
            // Accepted only when the text reads as a number and lies within 0 to 600 seconds
            // inclusive.
            if (auto seconds = readWholeDecimalNumber (value.toStdString());
                seconds && *seconds >= 0.0 && *seconds <= maxTailSeconds)
            {
                settings.tailSeconds = *seconds;
                return {};
            }
            return flag + " needs seconds from 0 to " + juce::String (maxTailSeconds) + ", not " + quoted (value);

        case OptionKind::bits:
            // Only these exact texts are accepted, so "32" or "32F" is refused.
            if (value == "16")
                settings.format = SampleFormat::int16;
            else if (value == "24")
                settings.format = SampleFormat::int24;
            else if (value == "32f")
                settings.format = SampleFormat::float32;
            else
                return flag + " must be 16, 24 or 32f, not " + quoted (value);
            return {};

        case OptionKind::rate:
            // Sample rates for ir, as whole Hz from 8000 to 192000.
            if (auto rate = strictInteger (value, 8000, 192000))
            {
                settings.sampleRate = *rate;
                return {};
            }
            return flag + " needs a whole number of Hz from 8000 to 192000, not " + quoted (value);
    }
    // Reached only if option.kind holds a value outside the listed kinds.
    return {};
}

ParseResult failure (const juce::String& message)
{
    return {std::nullopt, message};
}
} // namespace

ParseResult parseCommandLine (const juce::StringArray& arguments)
{
    Settings settings;
    // No arguments or a leading help flag asks for help; "nimbrel --help ir" sets the topic to ir,
    // while an unknown second word leaves the overview topic empty.
    if (arguments.isEmpty() || isHelpFlag (arguments[0]))
    {
        if (arguments.size() > 1 && commandNamed (arguments[1]))
            settings.helpTopic = arguments[1];
        return {settings, {}};
    }

    auto command = commandNamed (arguments[0]);
    if (!command)
        return failure ("unknown command " + quoted (arguments[0]) +
                        " (commands: render, demo, ir; see nimbrel --help)");

    settings.command = *command;
    // Kept so that help and error messages can name the command as typed.
    const auto commandName = arguments[0];
    const auto& options = optionsFor (*command);
    juce::StringArray positional;

    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];
        // A help flag anywhere after the command drops everything parsed so far and asks for that
        // command's help; the bare word "help" is not checked here and counts as a positional
        // argument.
        if (arg == "--help" || arg == "-h")
        {
            Settings help;
            help.helpTopic = commandName;
            return {help, {}};
        }

        // A lone "-" counts as a positional argument, as does any text not starting with "-".
        if (!arg.startsWith ("-") || arg == "-")
        {
            if (arg.isEmpty())
                return failure ("an empty argument names no file or folder");
            positional.add (arg);
            continue;
        }

        // The name is the text between "--" and the first "="; single-dash forms such as "-x" give
        // an empty name and are refused below. For example "--tail=3" gives the name "tail".
        auto name =
            arg.startsWith ("--") ? arg.substring (2).upToFirstOccurrenceOf ("=", false, false) : juce::String();
        auto found = std::find_if (options.begin(), options.end(), [&] (const Option& o) { return name == o.name; });
        if (name.isEmpty() || found == options.end())
            return failure ("unknown option " + quoted (arg.upToFirstOccurrenceOf ("=", false, false)) + " for " +
                            commandName + " (see nimbrel " + commandName + " --help)");

        juce::String value;
        // With "=" the value is whatever follows it, possibly empty; otherwise the next argument
        // is consumed as the value even when it begins with "-", so a negative number can follow
        // an option.
        if (arg.containsChar ('='))
            value = arg.fromFirstOccurrenceOf ("=", false, false);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        else
            return failure ("--" + name + " needs a value");

        if (auto error = apply (*found, value, settings); error.isNotEmpty())
            return failure (error);
    }

    // Positional counts are checked only now, so options may come before, between or after the
    // paths.
    switch (*command)
    {
        case Command::render:
            if (positional.size() != 2)
                return failure ("render needs an input and an output file: nimbrel render IN OUT [options]");
            settings.inputPath = positional[0];
            settings.outputPath = positional[1];
            break;

        case Command::ir:
            if (positional.size() != 1)
                return failure ("ir needs one output file: nimbrel ir OUT.wav [options]");
            settings.outputPath = positional[0];
            break;

        case Command::demo:
            if (positional.size() > 1)
                return failure ("demo takes at most one folder: nimbrel demo [DIR]");
            // Without a folder the demo goes into "nimbrel-demo", resolved later against the
            // current folder.
            settings.directory = positional.isEmpty() ? juce::String ("nimbrel-demo") : positional[0];
            break;

        case Command::help:
            break;
    }

    return {settings, {}};
}

int bitsPerSample (SampleFormat format) noexcept
{
    switch (format)
    {
        case SampleFormat::int16:
            return 16;
        case SampleFormat::int24:
            return 24;
        case SampleFormat::float32:
            return 32;
    }
    // Reached only for a value outside the enumeration; it falls back to the default of 24 bits.
    return 24;
}

juce::String describe (SampleFormat format)
{
    // For example int16 gives "16-bit" and float32 gives "32-bit float".
    return format == SampleFormat::float32 ? "32-bit float" : juce::String (bitsPerSample (format)) + "-bit";
}

} // namespace QVT::Cli
