#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace Quillforge
{
// Holds a named lock against other threads of this process and against other processes, for a file
// that several plug-in instances share. Released when the object goes.
//
// juce::InterProcessLock alone is not enough inside one process: the POSIX lock behind it belongs
// to the whole process, so two threads would both "hold" it, and the first to let go would release
// the other's lock. Each name therefore also has an in-process mutex, taken first.
//
// Lifetime: the mutex of a name is a SharedService keyed by the name. Each FileLock holds it until
// it is gone, so the mutex outlives every thread that holds or waits on it; the first lock of a
// name creates it and the last lets it go. A lock waits only for holders of its own name.
class FileLock
{
public:
    // Waits at most `wait` for both locks; check isLocked() before touching the file.
    FileLock (const juce::String& lockName, std::chrono::milliseconds wait);
    ~FileLock();

    bool isLocked() const noexcept { return ownsProcessLock && ownsInterProcessLock; }

private:
    const std::shared_ptr<std::mutex> processMutex;
    juce::InterProcessLock interProcessLock;
    bool ownsProcessLock = false;
    bool ownsInterProcessLock = false;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
} // namespace Quillforge
