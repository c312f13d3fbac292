#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace Thudlantern::Tools
{
// One option a tool accepts. `alias` is a second spelling ("-o" for "--output").
struct OptionSpec
{
    juce::String name;
    bool takesValue = false;
    juce::String alias = {};
};

// What a tool's command line says, in the order it was given, so repeatable options stay in order.
struct ParsedCommandLine
{
    struct Given
    {
        juce::String name; // the option's main spelling, whichever was typed
        juce::String value;
    };
    std::vector<Given> options;
    juce::StringArray positionals;

    bool has (const juce::String& name) const;
    // The last value given for `name`, or empty.
    juce::String valueOf (const juce::String& name) const;
};

// The plain (non-option) arguments a tool takes: how many, and what to call a missing one.
struct PlainArguments
{
    int min = 0, max = 0;
    juce::String name = {};
};

// The command line every tool shares: `--help` prints the usage and `--version` the version, both on
// standard output, wherever they stand on the line as arguments of their own; as the value of an
// option ("-o --version") they are that option's value. An unknown option, a missing value, a
// value that reads as an option (anything starting with "-" but "-" and negative numbers) or a
// wrong number of plain arguments prints one line on standard error. In those cases the tool does
// nothing else: `exitCode` says how it ends (0 for help and version, 2 for a usage error).
class CommandLine
{
public:
    CommandLine (juce::String programName, juce::String usage, std::vector<OptionSpec> options, PlainArguments plain = PlainArguments());

    struct Outcome
    {
        ParsedCommandLine parsed;
        std::optional<int> exitCode; // set: the tool ends here with this code
    };

    Outcome parse (int argc, char** argv) const;
    Outcome parse (const juce::StringArray& args) const;

    // One plain line on standard error, pointing at --help; returns the usage error's exit code.
    int usageError (const juce::String& line) const;
    // One plain line on standard error; returns 1, the exit code of a failed run.
    int failure (const juce::String& line) const;

    const juce::String& usage() const noexcept { return usageText; }

    static constexpr int usageErrorCode = 2;

private:
    const OptionSpec* find (const juce::String& arg) const;

    juce::String program, usageText;
    std::vector<OptionSpec> specs;
    PlainArguments plain;
};

// The version all the tools report: the plug-in's.
juce::String toolVersion();
} // namespace Thudlantern::Tools
