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

namespace
{
bool isOption (const juce::String& arg) { return arg.startsWith ("-") && arg != "-"; }

// A value that reads as an option: "--version", "-o", but not "-" nor a negative number, which the
// option then judges itself ("--tempo -5" is a tempo out of range, not a missing one).
bool looksLikeOption (const juce::String& value)
{
    const auto rest = value.substring (1);
    return isOption (value) && ! (rest.containsOnly ("0123456789.") && rest.containsAnyOf ("0123456789"));
}
} // namespace

CommandLine::Outcome CommandLine::parse (const juce::StringArray& args) const
{
    Outcome outcome;
    auto& parsed = outcome.parsed;
    juce::String asked;      // a standalone --help or --version, the first one given
    juce::String firstError; // the first usage error on the line
    const auto note = [&firstError] (const juce::String& error)
    {
        if (firstError.isEmpty())
            firstError = error;
    };

    bool onlyPlainFromHere = false;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (onlyPlainFromHere || ! isOption (arg))
        {
            parsed.positionals.add (arg);
            continue;
        }
        if (arg == "--")
        {
            onlyPlainFromHere = true;
            continue;
        }
        if (arg == "--help" || arg == "-h" || arg == "--version")
        {
            if (asked.isEmpty())
                asked = arg;
            continue;
        }
        const auto* spec = find (arg);
        if (spec == nullptr)
        {
            note ("unknown option \"" + arg + "\"");
            continue;
        }
        juce::String value;
        if (spec->takesValue)
        {
            if (i + 1 >= args.size())
            {
                note (arg + " needs a value");
                continue;
            }
            // An option takes the next argument whatever it is, so "-o --version" never means
            // --version. A value that reads as an option is a forgotten value ("--bass --kick
            // k.wav"), not a file called "--kick": refused rather than written to.
            value = args[++i];
            if (looksLikeOption (value))
            {
                note (arg + " needs a value, not the option \"" + value + "\"");
                continue;
            }
        }
        parsed.options.push_back ({ spec->name, value });
    }

    // Help and version asked for on their own win over everything else on the line, mistakes
    // included, as a user typing them at the end of a failed command expects.
    if (asked == "--version")
    {
        std::printf ("%s %s\n", program.toRawUTF8(), toolVersion().toRawUTF8());
        outcome.exitCode = 0;
    }
    else if (asked.isNotEmpty())
    {
        std::printf ("%s\n", usageText.toRawUTF8());
        outcome.exitCode = 0;
    }
    else if (firstError.isNotEmpty())
        outcome.exitCode = usageError (firstError);
    else if (parsed.positionals.size() > plain.max)
        outcome.exitCode = usageError ("unexpected argument \"" + parsed.positionals[plain.max] + "\"");
    else if (parsed.positionals.size() < plain.min)
        outcome.exitCode = usageError ("missing " + plain.name);
    return outcome;
}
} // namespace Thudlantern::Tools
