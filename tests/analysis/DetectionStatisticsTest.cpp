/*
 * Checks how detection and hit counts survive in a small text file that several plug-in instances
 * and hosts may update at once. Apart from the path comparison, a test points the statistics
 * object at a throw-away root folder, prepares what lies at the file's path, then records, reads
 * or writes and looks at the result on disk. The file is the only state the objects share, so the
 * concurrency tests give each thread or process its own object and compare the final counts with
 * the number of calls made. Damaged text is read as far as it can be, while a place that cannot be
 * used costs the count, never the data already there.
 */
#include "support/BuiltPaths.h"
#include "Analysis/Statistics/DetectionStatistics.h"
#include "support/FileFixtures.h"
#include "support/OddFiles.h"
#include "support/ThrowAwayAppData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace Thudlantern;
using Testing::bytesOf;

namespace
{
// Everything in the statistics folder, hidden files included, so a left-over temporary shows.
std::string namesBeside (const juce::File& file) { return Testing::namesIn (file.getParentDirectory()); }

struct RecordingCase
{
    const char* name;
    const char* before; // file content before the detections; nullptr: no file yet
    std::vector<bool> hits;
    const char* after;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it a failing row is printed as raw bytes instead of its name.
void PrintTo (const RecordingCase& c, std::ostream* os) { *os << c.name; }
} // namespace

class Recording : public testing::TestWithParam<RecordingCase>
{
};

TEST_P (Recording, RewritesTheFileInFixedOrderWithCrLf)
{
    const auto& c = GetParam();
    // Stands in for the user's application data folder: the user's own file is never touched.
    Testing::ThrowAwayAppData root;
    const DetectionStatistics statistics (root.folder());

    // With no starting file the folder is not made here either, so the first detection has to
    // create the whole path itself.
    if (c.before != nullptr)
    {
        ASSERT_TRUE (statistics.getFile().getParentDirectory().createDirectory());
        // replaceWithData deletes the file for zero bytes, so an empty file is created instead.
        ASSERT_TRUE (*c.before == 0 ? statistics.getFile().create().wasOk()
                                    : statistics.getFile().replaceWithData (c.before, std::strlen (c.before)));
    }

    // A later detection builds on what the earlier one left in the file: a hit then a miss goes
    // from total=1, hits=1 to total=2, hits=1.
    for (const bool hit : c.hits)
        EXPECT_TRUE (statistics.recordDetection (hit)) << c.name;

    // Exact bytes: fixed order, CR LF, no byte-order mark.
    EXPECT_EQ (bytesOf (statistics.getFile()), c.after) << c.name;
    EXPECT_EQ (namesBeside (statistics.getFile()), "hitstats.txt") << c.name;
}

// A hit raises both counts and a miss only the total, so 7 and 3 become 8 and 3 after a miss. In
// the last row the lowest int is read as it is and one hit makes it -2147483647, while the
// twenty-digit hits value is read as 2147483647 and the hit does not move it. An indented key is
// no key: both counts start from 0 there.
INSTANTIATE_TEST_SUITE_P (
    Table, Recording,
    testing::Values (
        RecordingCase { "no file, one hit", nullptr, { true }, "total=1\r\nhits=1\r\n" },
        RecordingCase { "no file, a hit then a miss", nullptr, { true, false }, "total=2\r\nhits=1\r\n" },
        RecordingCase { "empty file", "", { false }, "total=1\r\nhits=0\r\n" },
        RecordingCase { "lines in the other order", "hits=3\r\ntotal=7\r\n", { false }, "total=8\r\nhits=3\r\n" },
        RecordingCase {
            "extra lines are dropped", "[counts]\r\ntotal=4\r\nmisses=2\r\nhits=2\r\nnote\r\n", { true }, "total=5\r\nhits=3\r\n" },
        RecordingCase { "keys only at the start of a line", " total=4\r\n\thits=2\r\nx total=9\r\n", { true }, "total=1\r\nhits=1\r\n" },
        RecordingCase {
            "the last key wins; LF lines and no final line end", "total=1\ntotal=9\nhits=1\nhits=4", { false }, "total=10\r\nhits=4\r\n" },
        RecordingCase { "letters instead of digits read as 0", "total=abc\r\nhits=2\r\n", { true }, "total=1\r\nhits=3\r\n" },
        RecordingCase { "digits followed by text keep the digits", "total=12 kicks\r\nhits=9x\r\n", { false }, "total=13\r\nhits=9\r\n" },
        RecordingCase { "counts at the int limit stay there",
                        "total=2147483647\r\nhits=2147483647\r\n",
                        { true },
                        "total=2147483647\r\nhits=2147483647\r\n" },
        // Negating the lowest int, or wrapping a long run of digits around, is not a count.
        RecordingCase { "counts beyond the int range are held at its ends",
                        "total=-2147483648\r\nhits=99999999999999999999\r\n",
                        { true },
                        "total=-2147483647\r\nhits=2147483647\r\n" }),
    [] (const testing::TestParamInfo<RecordingCase>& info) { return Testing::rowName (info.param.name); });

TEST (DetectionStatisticsFile, LivesInTheUsersApplicationDataFolder)
{
    const auto expected =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillforge/RootDetector/hitstats.txt");
    EXPECT_EQ (statisticsFile().getFullPathName(), expected.getFullPathName());
}

TEST (DetectionStatisticsFile, MissingFileReadsZeroAndCreatesNothing)
{
    Testing::ThrowAwayAppData root;
    const DetectionStatistics statistics (root.folder());

    const auto counts = statistics.read();

    EXPECT_EQ (counts.total, 0);
    EXPECT_EQ (counts.hits, 0);
    // Looks at the topmost folder of the path, so a read that made only part of the folder chain
    // fails too.
    EXPECT_FALSE (root.folder().getChildFile ("Quillforge").exists());
}

TEST (DetectionStatisticsFile, WrittenCountsReadBack)
{
    Testing::ThrowAwayAppData root;
    const DetectionStatistics statistics (root.folder());

    // Nothing exists under the root yet, so a direct write must also create the folders.
    ASSERT_TRUE (statistics.write ({ 12, 9 }));

    EXPECT_EQ (bytesOf (statistics.getFile()), "total=12\r\nhits=9\r\n");
    EXPECT_EQ (statistics.read().total, 12);
    EXPECT_EQ (statistics.read().hits, 9);
}

namespace
{
// Each blocks the file's place in a way that even a privileged user cannot write through, and
// returns what was there so the test can check it survived.
struct BlockedCase
{
    const char* name;
    // Makes the obstacle and returns it. The test relies on it being either a file containing
    // "keep" or a folder with a file of that name and content.
    juce::File (*block) (const juce::File& root, const juce::File& statisticsFile);
};

void PrintTo (const BlockedCase& c, std::ostream* os) { *os << c.name; }
} // namespace

class BlockedLocation : public testing::TestWithParam<BlockedCase>
{
};

TEST_P (BlockedLocation, CountIsDroppedAndNothingIsLost)
{
    const auto& c = GetParam();
    Testing::ThrowAwayAppData root;
    const DetectionStatistics statistics (root.folder());
    const auto obstacle = c.block (root.folder(), statistics.getFile());
    // Noted before the calls, so that a folder swapped for a file, or the reverse, is noticed
    // afterwards.
    const bool wasFolder = obstacle.isDirectory();

    EXPECT_FALSE (statistics.recordDetection (true)) << c.name;
    EXPECT_FALSE (statistics.write ({ 1, 1 })) << c.name;

    EXPECT_EQ (obstacle.isDirectory(), wasFolder) << c.name;
    EXPECT_EQ (bytesOf (wasFolder ? obstacle.getChildFile ("keep") : obstacle), "keep") << c.name;
}

// The first obstacle stops the parent folders from being created, the second lets them exist but
// occupies the file's own name. The second folder is not left empty, so clearing it out would show
// as well.
INSTANTIATE_TEST_SUITE_P (Table, BlockedLocation,
                          testing::Values (BlockedCase { "a file where the maker's folder should be",
                                                         [] (const juce::File& root, const juce::File&)
                                                         {
                                                             const auto file = root.getChildFile ("Quillforge");
                                                             file.replaceWithText ("keep");
                                                             return file;
                                                         } },
                                           BlockedCase { "a folder where the statistics file should be",
                                                         [] (const juce::File&, const juce::File& statisticsFile)
                                                         {
                                                             statisticsFile.createDirectory();
                                                             statisticsFile.getChildFile ("keep").replaceWithText ("keep");
                                                             return statisticsFile;
                                                         } }),
                          [] (const testing::TestParamInfo<BlockedCase>& info) { return Testing::rowName (info.param.name); });

// Whatever is in the file's place, reading gives zero counts at once, and a detection's count is
// dropped without waiting on it or replacing it: the user's data is kept, whatever it is.
class StatisticsOddFile : public testing::TestWithParam<Testing::OddFile>
{
};

TEST_P (StatisticsOddFile, ReadsZeroAtOnceAndLeavesItAsItWas)
{
    const auto& odd = GetParam();
    if (Testing::provesNothingHere (odd))
        GTEST_SKIP() << Testing::kRootReadsAnyFile;
    Testing::ThrowAwayAppData root;
    const DetectionStatistics statistics (root.folder());
    const auto& file = statistics.getFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The text offered is valid, so a read that got through would give 12 and 9; the zeros
    // expected below show that it did not.
    odd.make (file, "total=12\r\nhits=9\r\n");
    const auto before = Testing::describe (file);

    // Run on another thread so that a call stuck on the file is reported as not returned. The
    // result means something only after that check, hence the ASSERT.
    const auto read = Testing::callOnAnotherThread (file, [&statistics] { return statistics.read(); });
    ASSERT_TRUE (read.returned) << "the read waited on the file";
    EXPECT_EQ (read.result.total, 0);
    EXPECT_EQ (read.result.hits, 0);
    EXPECT_LT (read.took.count(), 100);

    const auto record = Testing::callOnAnotherThread (file, [&statistics] { return statistics.recordDetection (true); });
    ASSERT_TRUE (record.returned) << "the count waited on the file";
    EXPECT_FALSE (record.result);
    EXPECT_LT (record.took.count(), 100);

    // Regular files are left out because a direct write needs no old counts and may replace them,
    // which would also upset the comparison with the earlier description.
    if (! odd.isRegularFile)
    {
        const auto write = Testing::callOnAnotherThread (file, [&statistics] { return statistics.write ({ 1, 1 }); });
        ASSERT_TRUE (write.returned) << "the write waited on the file";
        EXPECT_FALSE (write.result);
    }

    EXPECT_EQ (Testing::describe (file), before);
    EXPECT_EQ (namesBeside (file), "hitstats.txt") << "no temporary is left";
}

INSTANTIATE_TEST_SUITE_P (Table, StatisticsOddFile, testing::ValuesIn (Testing::unreadableFiles()),
                          [] (const testing::TestParamInfo<Testing::OddFile>& info) { return Testing::rowName (info.param.name); });

// Plug-in instances in one host share the file too; the lock behind them must hold per thread.
TEST (DetectionStatisticsConcurrency, ThreadsOfOneProcessLoseNoCount)
{
    constexpr int kPerThread = 50;
    Testing::ThrowAwayAppData root;
    std::vector<std::thread> threads;

    for (const bool hit : { true, false })
        threads.emplace_back (
            [&root, hit]
            {
                // A lock held inside one object would not help here. If both threads read total=7
                // and both wrote 8, one count would be lost.
                const DetectionStatistics statistics (root.folder()); // one object per instance, as in a host
                for (int i = 0; i < kPerThread; ++i)
                    statistics.recordDetection (hit);
            });

    // Joined before the read so that the counts are final, and before the root folder they refer
    // to goes away.
    for (auto& thread : threads)
        thread.join();

    const auto counts = DetectionStatistics (root.folder()).read();
    EXPECT_EQ (counts.total, 2 * kPerThread);
    EXPECT_EQ (counts.hits, kPerThread);
}

// Two hosts running at once: each counter process records its detections at the same time.
TEST (DetectionStatisticsConcurrency, ProcessesLoseNoCount)
{
    constexpr int kPerProcess = 40;
    const std::vector<bool> hitPerProcess { true, false, true };
    Testing::ThrowAwayAppData root;
    std::vector<std::unique_ptr<juce::ChildProcess>> children;

    // All children are started before the first is waited for; waiting inside this loop would run
    // them one after another and test no overlap.
    for (const bool hit : hitPerProcess)
    {
        auto child = std::make_unique<juce::ChildProcess>();
        ASSERT_TRUE (child->start (
            juce::StringArray { Thudlantern::Testing::Built::statsCounter, root.folder().getFullPathName(), juce::String (kPerProcess), hit ? "1" : "0" }));
        children.push_back (std::move (child));
    }

    for (auto& child : children)
    {
        // Output is drained before the wait, since a child blocked on a full pipe would never
        // exit.
        const auto output = child->readAllProcessOutput(); // returns once the child has exited
        // Only a safety net against a hung child; the children finish long before.
        ASSERT_TRUE (child->waitForProcessToFinish (60000));
        EXPECT_EQ (child->getExitCode(), 0u) << output;
    }

    const auto counts = DetectionStatistics (root.folder()).read();
    EXPECT_EQ (counts.total, kPerProcess * static_cast<int> (hitPerProcess.size()));
    // The factor 2 is the number of true entries in hitPerProcess and must change with that list:
    // 3 processes of 40 give 120 detections, 80 of them hits.
    EXPECT_EQ (counts.hits, 2 * kPerProcess);
}
