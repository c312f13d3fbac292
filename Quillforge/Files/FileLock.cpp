#include "Quillforge/Files/FileLock.h"

#include <map>
#include <mutex>
#include <thread>

namespace Quillforge
{
namespace
{
// One mutex per lock name, kept for the life of the process: a handful of names at most, and a
// mutex must outlive every thread that may still wait on it.
std::mutex& mutexFor (const juce::String& lockName)
{
    static std::mutex registryMutex;
    static std::map<juce::String, std::mutex> mutexes;
    const std::lock_guard<std::mutex> registryLock (registryMutex);
    return mutexes[lockName];
}

// Polls rather than using a timed mutex: glibc's timed lock goes through a call that the thread
// sanitizer does not intercept, so it would report every unlock of this mutex as bogus.
bool lockBefore (std::mutex& mutex, std::chrono::steady_clock::time_point deadline)
{
    while (! mutex.try_lock())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace

FileLock::FileLock (const juce::String& lockName, std::chrono::milliseconds wait)
    : processMutex (mutexFor (lockName)), interProcessLock (lockName)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    ownsProcessLock = lockBefore (processMutex, deadline);

    if (ownsProcessLock)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        ownsInterProcessLock = interProcessLock.enter (juce::jmax (0, static_cast<int> (left.count())));
    }
}

FileLock::~FileLock()
{
    // juce::InterProcessLock::exit asserts when the lock was never gained, so exit only on success.
    if (ownsInterProcessLock)
        interProcessLock.exit();

    if (ownsProcessLock)
        processMutex.unlock();
}
} // namespace Quillforge
