#pragma once

#include <juce_core/juce_core.h>

namespace Thudlantern
{
struct DetectionCounts
{
    int total = 0; // requested detections that delivered a result
    int hits = 0;  // of those, how many had status 0
};

// The per-user count of root detections, kept in a small text file that every plug-in instance of
// the user shares, across hosts and across both plug-in formats. Only counts are kept; nothing reads
// them back for display.
//
// All failures (missing folder, unreadable file, write refused, the other process holding the file
// for too long) are swallowed: counting must never hold up or break the detection it counts. The
// boolean results exist for callers that care, such as tests.
class DetectionStatistics
{
public:
    // The user's application data folder.
    DetectionStatistics();

    // Any folder standing in for the user's application data folder, so that tests never touch the
    // user's own file.
    explicit DetectionStatistics (const juce::File& applicationDataFolder);

    const juce::File& getFile() const noexcept { return file; }

    // The name of the inter-process lock that guards the file. On Linux the lock is a file that
    // outlives the process; tests use the name to tidy up after their throw-away folders.
    const juce::String& getLockName() const noexcept { return lockName; }

    // Zero counts when the file is missing, and also, at once, when it is not a regular file of at
    // most 4096 bytes that can be read; see the implementation for the line rules.
    DetectionCounts read() const;

    // Replaces the file as a whole, creating its folders first. Refused when something other than
    // a regular file (a folder, a pipe, a device) is in the file's place.
    bool write (DetectionCounts counts) const;

    // Adds one detection, and one hit when `hit`. Returns false when the count was dropped: also
    // when the file is there but is not one we can read (see read()), which is then left as it is.
    bool recordDetection (bool hit) const;

private:
    bool writeWhileLocked (DetectionCounts counts) const;

    juce::File file;
    juce::String lockName;
};

// The same operations on the user's own file.
juce::File statisticsFile();
DetectionCounts readStatistics();
void writeStatistics (int total, int hits);
void recordDetection (bool hit);
} // namespace Thudlantern
