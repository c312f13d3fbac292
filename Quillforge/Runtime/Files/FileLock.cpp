#include "Quillforge/Runtime/Files/FileLock.h"

#include "Quillforge/Runtime/Threads/SharedService.h"

#include <mutex>
#include <thread>

namespace Quillforge
{
namespace
{
// The in-process mutex of a lock name, shared by every FileLock of that name while one exists.
std::shared_ptr<std::mutex> mutexFor (const juce::String& lockName)
{
    return SharedService<std::mutex, juce::String>::acquire (lockName, [] { return std::make_shared<std::mutex>(); });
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
    ownsProcessLock = lockBefore (*processMutex, deadline);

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
        processMutex->unlock();
}
} // namespace Quillforge
