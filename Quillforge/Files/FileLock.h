#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <mutex>

namespace Quillforge
{
// Holds a named lock against other threads of this process and against other processes, for a file
// that several plug-in instances share. Released when the object goes.
//
// juce::InterProcessLock alone is not enough inside one process: the POSIX lock behind it belongs
// to the whole process, so two threads would both "hold" it, and the first to let go would release
// the other's lock. Each name therefore also has an in-process mutex, taken first.
class FileLock
{
public:
    // Waits at most `wait` for both locks; check isLocked() before touching the file.
    FileLock (const juce::String& lockName, std::chrono::milliseconds wait);
    ~FileLock();

    bool isLocked() const noexcept { return ownsProcessLock && ownsInterProcessLock; }

private:
    std::mutex& processMutex;
    juce::InterProcessLock interProcessLock;
    bool ownsProcessLock = false;
    bool ownsInterProcessLock = false;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
} // namespace Quillforge
