#pragma once

#include <juce_core/juce_core.h>

namespace Thudlantern::Testing
{
// Runs a built tool as a user would and keeps what it printed on either stream.
struct ToolRun
{
    int exitCode = -1; // -1: it could not be started, or did not finish within a minute
    juce::String output;
};

inline ToolRun runTool (const juce::StringArray& command)
{
    juce::ChildProcess process;
    ToolRun result;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    result.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (60000))
        result.exitCode = (int) process.getExitCode();
    return result;
}
} // namespace Thudlantern::Testing
