#include "Analysis/Statistics/DetectionStatistics.h"

#include "Quillforge/Files/AtomicTextFile.h"
#include "Quillforge/Files/FileLock.h"

#include <chrono>
#include <limits>
#include <optional>

namespace Thudlantern
{
namespace
{
// Long enough to outlast any other instance's read-modify-write, short enough that a stuck
// process costs the message thread one stall and one lost count, never a hang.
constexpr auto kLockWait = std::chrono::milliseconds (2000);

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
    if (! file.exists())
        return DetectionCounts {};

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return std::nullopt;

    const auto text = in.readEntireStreamAsString();

    if (! in.getStatus().wasOk())
        return std::nullopt;

    return parse (text);
}

int plusOne (int value) noexcept { return value < std::numeric_limits<int>::max() ? value + 1 : value; }
} // namespace

DetectionStatistics::DetectionStatistics() : DetectionStatistics (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory))
{
}

DetectionStatistics::DetectionStatistics (const juce::File& applicationDataFolder)
    : file (applicationDataFolder.getChildFile ("Quillforge").getChildFile ("RootDetector").getChildFile ("hitstats.txt")),
      // The path's hash keeps a test folder's lock apart from the user's file's lock.
      lockName ("Quillforge-RootDetector-hitstats-" + juce::String::toHexString (file.hashCode64()))
{
}

DetectionCounts DetectionStatistics::read() const { return load (file).value_or (DetectionCounts {}); }

bool DetectionStatistics::write (DetectionCounts counts) const
{
    const Quillforge::FileLock guard (lockName, kLockWait);
    return guard.isLocked() && writeWhileLocked (counts);
}

bool DetectionStatistics::recordDetection (bool hit) const
{
    const Quillforge::FileLock guard (lockName, kLockWait);

    if (! guard.isLocked())
        return false;

    auto counts = load (file);

    if (! counts.has_value())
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

    return Quillforge::writeTextFileAtomically (file, "total=" + juce::String (counts.total) + "\n" + "hits=" + juce::String (counts.hits) +
                                                          "\n");
}

juce::File statisticsFile() { return DetectionStatistics().getFile(); }

DetectionCounts readStatistics() { return DetectionStatistics().read(); }

void writeStatistics (int total, int hits) { DetectionStatistics().write ({ total, hits }); }

void recordDetection (bool hit) { DetectionStatistics().recordDetection (hit); }
} // namespace Thudlantern
