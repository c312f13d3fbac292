/*
 * Turns a tool's argument list into named options and plain arguments, checked against the specs
 * handed to the constructor. Parsing takes two passes: the first looks only for help and version,
 * the second collects the rest and stops at the first error. Each outcome that ends the tool sets
 * `exitCode`, so a caller tests that before it reads `parsed`.
 */
#include "common/CommandLine.h"

#include "common/ToolMain.h"

#include <cstdio>

#ifndef THUDLANTERN_VERSION_STRING
#error "the build gives the tools the plug-in's version"
#endif

namespace Thudlantern::Tools
{
bool ParsedCommandLine::has (const juce::String& name) const
{
    // Compares with the main spelling only, since parse stores that one: an option typed by its
    // alias is not found under the alias.
    return std::any_of (options.begin(), options.end(), [&] (const Given& g) { return g.name == name; });
}

juce::String ParsedCommandLine::valueOf (const juce::String& name) const
{
    // Searching from the back makes the last one win: "--out a --out b" gives "b". An option
    // without a value also yields an empty string, so use has to ask whether it was given.
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->name == name)
            return it->value;
    return {};
}

juce::String toolVersion() { return THUDLANTERN_VERSION_STRING; }

CommandLine::CommandLine (juce::String programName, juce::String usage, std::vector<OptionSpec> options, PlainArguments plainArguments)
    : program (std::move (programName)), usageText (std::move (usage)), specs (std::move (options)), plain (std::move (plainArguments))
{
}

const OptionSpec* CommandLine::find (const juce::String& arg) const
{
    // The result points into `specs`, so it stays valid only as long as this object does.
    for (const auto& spec : specs)
        if (arg == spec.name || (spec.alias.isNotEmpty() && arg == spec.alias))
            return &spec;
    return nullptr;
}

int CommandLine::usageError (const juce::String& line) const
{
    std::fprintf (stderr, "%s: %s (see --help)\n", program.toRawUTF8(), line.toRawUTF8());
    return usageErrorCode;
}

int CommandLine::failure (const juce::String& line) const
{
    std::fprintf (stderr, "%s: %s\n", program.toRawUTF8(), line.toRawUTF8());
    return 1;
}

CommandLine::Outcome CommandLine::parse (int argc, char** argv) const { return parse (argumentsOf (argc, argv)); }

CommandLine::Outcome CommandLine::parse (const juce::StringArray& args) const
{
    Outcome outcome;
    // Help and version win over everything else on the line, as a user typing them expects.
    for (const auto& arg : args)
    {
        if (arg == "--help" || arg == "-h")
        {
            std::printf ("%s\n", usageText.toRawUTF8());
            outcome.exitCode = 0;
            return outcome;
        }
        if (arg == "--version")
        {
            std::printf ("%s %s\n", program.toRawUTF8(), toolVersion().toRawUTF8());
            outcome.exitCode = 0;
            return outcome;
        }
    }

    auto& parsed = outcome.parsed;
    bool onlyPlainFromHere = false;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // A lone "-" is a plain argument, while "-3" is looked up as an option unless "--" came
        // before it.
        if (onlyPlainFromHere || ! arg.startsWith ("-") || arg == "-")
        {
            parsed.positionals.add (arg);
            continue;
        }
        if (arg == "--")
        {
            onlyPlainFromHere = true;
            continue;
        }
        const auto* spec = find (arg);
        if (spec == nullptr)
        {
            outcome.exitCode = usageError ("unknown option \"" + arg + "\"");
            return outcome;
        }
        juce::String value;
        if (spec->takesValue)
        {
            // A value is never another option: "--bass --kick k.wav" is a forgotten value, not a
            // file called "--kick".
            if (i + 1 >= args.size() || args[i + 1].startsWith ("--"))
            {
                outcome.exitCode = usageError (arg + " needs a value");
                return outcome;
            }
            // Moving `i` on keeps the value from being read again as an argument. Only a leading
            // double dash is refused above, so "--scale -1" stores "-1".
            value = args[++i];
        }
        parsed.options.push_back ({ spec->name, value });
    }
    // Indexing with `max` names the first surplus argument: with a maximum of 0, "a b" reports
    // "a".
    if (parsed.positionals.size() > plain.max)
        outcome.exitCode = usageError ("unexpected argument \"" + parsed.positionals[plain.max] + "\"");
    else if (parsed.positionals.size() < plain.min)
        outcome.exitCode = usageError ("missing " + plain.name);
    return outcome;
}
} // namespace Thudlantern::Tools
