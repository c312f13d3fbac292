#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace Quillforge
{
// Files we read may be anything: a folder, a pipe that blocks whoever opens it until someone
// writes, a link to a device that never ends, a file of gigabytes. These look before they touch,
// and never wait.

enum class PathKind
{
    missing,     // nothing there, or a folder on the way is missing or is a file
    regularFile, // a regular file, or a link to one
    other        // a folder, pipe, device, socket, or a link to one of them or to nothing
};

// What is at `file`, following links; answers at once.
PathKind kindOf (const juce::File& file);

struct SmallFileRead
{
    enum class Status
    {
        read,       // `bytes` holds the whole file
        missing,    // nothing there (see PathKind::missing)
        notRegular, // something other than a regular file: left unopened or only looked at
        tooLarge,   // a regular file of more than the limit
        unreadable  // a regular file that cannot be opened or read (permissions, a lock, an error)
    };

    Status status = Status::missing;
    juce::MemoryBlock bytes;
};

// The bytes of `file` if it is a regular file (or a link to one) of at most `maximumBytes`. Never
// blocks: a pipe or device is never read, and at most `maximumBytes` + 1 bytes are, also when the
// file grows while it is read. Any thread.
SmallFileRead readSmallRegularFile (const juce::File& file, size_t maximumBytes);
} // namespace Quillforge
