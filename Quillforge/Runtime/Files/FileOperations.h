#pragma once

#include <juce_core/juce_core.h>

#include <chrono>

namespace Quillforge
{
// The steps of putting a finished file in the place of another, which differ per system; behind an
// interface so that a test can play one system's failures on another.
class FileOperations
{
public:
    enum class ReplaceResult
    {
        replaced,
        failed,          // nothing changed: the target is still there, the replacement too
        failedTargetGone // the target was taken away, but the replacement still has its own name
    };

    virtual ~FileOperations() = default;

    // Puts `replacement` in the place of the existing `target`. Windows' ReplaceFile can end with
    // failedTargetGone; a rename elsewhere never does.
    virtual ReplaceResult replace (const juce::File& replacement, const juce::File& target) = 0;

    // Renames `from` to `to`, where nothing was a moment ago. Windows refuses when something has
    // appeared there meanwhile; a rename elsewhere replaces it, which the lock that serialises the
    // writers of one file makes moot.
    virtual bool move (const juce::File& from, const juce::File& to) = 0;

    // Between two attempts: another process may hold the target open for a moment.
    virtual void pause (std::chrono::milliseconds duration) = 0;
};

// This system's own; any thread.
FileOperations& systemFileOperations();
} // namespace Quillforge
