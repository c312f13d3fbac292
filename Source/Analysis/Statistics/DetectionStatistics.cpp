#include "Analysis/Statistics/DetectionStatistics.h"

#include "Quillforge/Runtime/Files/AtomicTextFile.h"
#include "Quillforge/Runtime/Files/FileLock.h"
#include "Quillforge/Runtime/Files/SmallFile.h"
#include "Quillforge/Runtime/Text/PlainNumber.h"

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

// Ours holds two short lines; the room beyond is for a file someone added notes to.
constexpr size_t kMaxFileBytes = 4096;

// Keys count only at the very start of a line; anything else is ignored and the last occurrence of
// a key wins. The value is read like juce::String::getIntValue (optional minus, digits, 0 if none),
// held at the ends of the int range.
DetectionCounts parse (const juce::String& text)
{
    DetectionCounts counts;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line.startsWith ("total="))
            counts.total = Quillforge::readLeadingWholeNumber (line.fromFirstOccurrenceOf ("=", false, false));
        else if (line.startsWith ("hits="))
            counts.hits = Quillforge::readLeadingWholeNumber (line.fromFirstOccurrenceOf ("=", false, false));
    }

    return counts;
}

// Empty when something is there that cannot be read as our file: counting on from zero would then
// replace the user's counts (a sync tool holding the file open, a file grown past the limit), or
// put a file where the user keeps something else (a folder, a pipe, a link to a device).
std::optional<DetectionCounts> load (const juce::File& file)
{
    const auto read = Quillforge::readSmallRegularFile (file, kMaxFileBytes);

    switch (read.status)
    {
        case Quillforge::SmallFileRead::Status::missing: return DetectionCounts {};
        // 8-bit text; bytes that are not UTF-8 are taken as the Windows code page, never trusted.
        case Quillforge::SmallFileRead::Status::read:
            return parse (juce::String::createStringFromData (read.bytes.getData(), (int) read.bytes.getSize()));
        case Quillforge::SmallFileRead::Status::notRegular:
        case Quillforge::SmallFileRead::Status::tooLarge:
        case Quillforge::SmallFileRead::Status::unreadable: break;
    }

    return std::nullopt;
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
