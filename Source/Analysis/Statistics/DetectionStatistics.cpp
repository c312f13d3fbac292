#include "Analysis/Statistics/DetectionStatistics.h"

#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

namespace Thudlantern
{
namespace
{
// Long enough to outlast any other instance's read-modify-write, short enough that a stuck
// process costs the message thread one stall and one lost count, never a hang.
constexpr auto kLockWait = std::chrono::milliseconds (2000);

// Holds the file against other threads of this process and against other processes. The
// in-process mutex is needed as well: the POSIX lock behind juce::InterProcessLock belongs to the
// whole process, so two threads would both "hold" it, and the first to let go would release the
// other's lock.
class FileGuard
{
public:
    explicit FileGuard (const juce::String& lockName) : interProcessLock (lockName)
    {
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        ownsProcessLock = lockBefore (deadline);

        if (ownsProcessLock)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
            ownsInterProcessLock = interProcessLock.enter (juce::jmax (0, static_cast<int> (left.count())));
        }
    }

    ~FileGuard()
    {
        // juce::InterProcessLock::exit asserts when the lock was never gained, so exit only on success.
        if (ownsInterProcessLock)
            interProcessLock.exit();

        if (ownsProcessLock)
            processMutex().unlock();
    }

    bool isLocked() const noexcept { return ownsProcessLock && ownsInterProcessLock; }

private:
    static std::mutex& processMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // Polls rather than using a timed mutex: glibc's timed lock goes through a call that the thread
    // sanitizer does not intercept, so it would report every unlock of this mutex as bogus.
    static bool lockBefore (std::chrono::steady_clock::time_point deadline)
    {
        while (! processMutex().try_lock())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    juce::InterProcessLock interProcessLock;
    bool ownsProcessLock = false;
    bool ownsInterProcessLock = false;

    JUCE_DECLARE_NON_COPYABLE (FileGuard)
};

// Keys count only at the very start of a line; anything else is ignored and the last occurrence of
// a key wins. The value is read like juce::String::getIntValue: optional minus, digits, 0 if none.
DetectionCounts parse (const juce::String& text)
{
    DetectionCounts counts;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line.startsWith ("total="))
            counts.total = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        else if (line.startsWith ("hits="))
            counts.hits = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
    }

    return counts;
}

// Empty when the file exists but cannot be read: counting on from zero would then overwrite the
// user's counts, for instance while a sync tool holds the file open.
std::optional<DetectionCounts> load (const juce::File& file)
{
    if (!file.exists())
        return DetectionCounts{};

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return std::nullopt;

    const auto text = in.readEntireStreamAsString();

    if (!in.getStatus().wasOk())
        return std::nullopt;

    return parse (text);
}

int plusOne (int value) noexcept { return value < std::numeric_limits<int>::max() ? value + 1 : value; }
} // namespace

DetectionStatistics::DetectionStatistics()
    : DetectionStatistics (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory))
{
}

DetectionStatistics::DetectionStatistics (const juce::File& applicationDataFolder)
    : file (applicationDataFolder.getChildFile ("Quillforge")
                .getChildFile ("RootDetector")
                .getChildFile ("hitstats.txt")),
      // The path's hash keeps a test folder's lock apart from the user's file's lock.
      lockName ("Quillforge-RootDetector-hitstats-" + juce::String::toHexString (file.hashCode64()))
{
}

DetectionCounts DetectionStatistics::read() const { return load (file).value_or (DetectionCounts{}); }

bool DetectionStatistics::write (DetectionCounts counts) const
{
    const FileGuard guard (lockName);
    return guard.isLocked() && writeWhileLocked (counts);
}

bool DetectionStatistics::recordDetection (bool hit) const
{
    const FileGuard guard (lockName);

    if (!guard.isLocked())
        return false;

    auto counts = load (file);

    if (!counts.has_value())
        return false;

    counts->total = plusOne (counts->total);

    if (hit)
        counts->hits = plusOne (counts->hits);

    return writeWhileLocked (*counts);
}

bool DetectionStatistics::writeWhileLocked (DetectionCounts counts) const
{
    if (file.getParentDirectory().createDirectory().failed())
        return false;

    // The same bytes juce::File::replaceWithText writes (8-bit, no header, CR LF), but the write is
    // checked before the move: replaceWithText would move a half-written file over the counts when
    // the disk is full. A crash before the move leaves the old file whole.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());

        if (out.failedToOpen())
            return false;

        const auto text = "total=" + juce::String (counts.total) + "\n" + "hits=" + juce::String (counts.hits) + "\n";

        if (!out.writeText (text, false, false, "\r\n"))
            return false;

        out.flush();

        if (!out.getStatus().wasOk())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

juce::File statisticsFile() { return DetectionStatistics().getFile(); }

DetectionCounts readStatistics() { return DetectionStatistics().read(); }

void writeStatistics (int total, int hits) { DetectionStatistics().write ({ total, hits }); }

void recordDetection (bool hit) { DetectionStatistics().recordDetection (hit); }
} // namespace Thudlantern
