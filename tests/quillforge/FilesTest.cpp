#include "Quillforge/Runtime/Files/AtomicFile.h"
#include "Quillforge/Runtime/Files/AtomicTextFile.h"
#include "Quillforge/Runtime/Files/FileLock.h"
#include "Quillforge/Runtime/Files/SmallFile.h"
#include "support/FileFixtures.h"
#include "support/OddFiles.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

#if JUCE_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using Thudlantern::Testing::bytesOf;
using Thudlantern::Testing::namesIn;
using Thudlantern::Testing::TemporaryFolder;
namespace Testing = Thudlantern::Testing;

namespace
{
TEST (AtomicTextFile, WritesEightBitTextWithCrLfAndNoByteOrderMark)
{
    struct Case
    {
        const char* what;
        const char* before; // nullptr: no file yet
        const char* text;
        const char* after;
    };
    // Line ends are converted, not added: "a\nb" becomes the four bytes a, CR, LF, b. The CR LF
    // case guards against a plain replacement of LF, which would give CR CR LF.
    const Case cases[] = {
        { "new file, LF lines", nullptr, "a=1\nb=2\n", "a=1\r\nb=2\r\n" },
        { "CR LF stays CR LF", nullptr, "a=1\r\nb=2\r\n", "a=1\r\nb=2\r\n" },
        { "no final line end", nullptr, "a\nb", "a\r\nb" },
        { "a longer old file leaves no tail", "0123456789abcdef0123456789\r\n", "x\n", "x\r\n" },
        { "an empty text empties the file", "old\r\n", "", "" },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        const auto target = folder.path.getChildFile ("settings.txt");
        if (c.before != nullptr)
        {
            // The null line ending makes JUCE write the text unchanged, so the old bytes are
            // exactly those in the table.
            ASSERT_TRUE (target.replaceWithText (c.before, false, false, nullptr)) << c.what;
        }

        EXPECT_TRUE (Quillforge::writeTextFileAtomically (target, c.text)) << c.what;
        EXPECT_EQ (bytesOf (target), c.after) << c.what;
        EXPECT_EQ (namesIn (folder.path), "settings.txt") << c.what;
    }
}

TEST (AtomicTextFile, TemporaryIsAFreshSiblingNamedAfterTheTarget)
{
    TemporaryFolder folder;
    const auto target = folder.path.getChildFile ("ui.xml");
    const auto first = Quillforge::temporarySiblingOf (target);
    const auto second = Quillforge::temporarySiblingOf (target);

    EXPECT_EQ (first.getParentDirectory(), folder.path);
    EXPECT_TRUE (first.getFileName().startsWith ("ui-")) << first.getFileName();
    EXPECT_TRUE (first.getFileName().endsWith (".tmp")) << first.getFileName();
    // Checks the part between the first dash and ".tmp": "ui-1a2b.tmp" would give "1a2b". This
    // works because the target's own stem has no dash.
    EXPECT_TRUE (first.getFileName().fromFirstOccurrenceOf ("-", false, false).dropLastCharacters (4).containsOnly ("0123456789abcdef"))
        << first.getFileName();
    // Asking for a name creates nothing on disk.
    EXPECT_FALSE (first.exists());
    EXPECT_NE (first, second);
}

// Each failure must leave the old target byte for byte and remove the temporary. Root ignores
// permissions, so the failures are made with things that stop root too.
struct FailureCase
{
    const char* what;
    // Prepares the target's place; returns the temporary to write through.
    juce::File (*arrange) (const juce::File& folder, const juce::File& target);
    // Tells the test where the text "keep" must survive: in the target itself, or in the file
    // "keep" inside it.
    bool targetIsFolder;
};

const FailureCase failureCases[] = {
#if JUCE_LINUX
    // A full disk: the write goes to /dev/full through a link, and fails only when the stream's
    // buffer is flushed.
    { "disk full",
      [] (const juce::File& folder, const juce::File&)
      {
          const auto link = folder.getChildFile ("settings-full.tmp");
          // EXPECT rather than ASSERT, because a fatal GoogleTest assertion needs a function
          // returning void.
          EXPECT_TRUE (juce::File ("/dev/full").createSymbolicLink (link, false));
          return link;
      },
      false },
#endif
    { "the temporary's folder is missing",
      [] (const juce::File& folder, const juce::File&) { return folder.getChildFile ("gone").getChildFile ("settings-1.tmp"); }, false },
    // Nothing can be renamed over a folder that holds something.
    { "the rename is refused",
      [] (const juce::File&, const juce::File& target)
      {
          // The test has already written the target as a file, which must go before a folder can
          // take its name.
          target.deleteFile();
          target.createDirectory();
          target.getChildFile ("keep").replaceWithText ("keep");
          return Quillforge::temporarySiblingOf (target);
      },
      true },
};

TEST (AtomicTextFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    for (const auto& c : failureCases)
    {
        TemporaryFolder folder;
        const auto target = folder.path.getChildFile ("settings.txt");
        ASSERT_TRUE (target.replaceWithText ("keep", false, false, nullptr));
        const auto temporary = c.arrange (folder.path, target);

        EXPECT_FALSE (Quillforge::writeTextFileAtomically (target, "new\n", temporary)) << c.what;

        EXPECT_EQ (bytesOf (c.targetIsFolder ? target.getChildFile ("keep") : target), "keep") << c.what;
        // exists() looks through a link to what it points at, so the link itself is asked for
        // separately.
        EXPECT_FALSE (temporary.exists() || temporary.isSymbolicLink()) << c.what;
        // This also shows that the missing folder "gone" was not created on the way.
        EXPECT_EQ (namesIn (folder.path), "settings.txt") << c.what;
    }
}

// Every kind of thing in a file's place, read with a limit of 16 bytes: only a regular file within
// the limit is read, and nothing waits.
TEST (SmallFile, ReadsOnlyRegularFilesWithinTheLimit)
{
    using Status = Quillforge::SmallFileRead::Status;
    struct Case
    {
        const char* what;
        void (*arrange) (const juce::File& folder, const juce::File& path);
        Status status;
        const char* bytes = "";
    };
    const Case cases[] = {
        { "16 bytes", [] (const juce::File&, const juce::File& path) { Testing::writeExactly (path, "0123456789abcdef"); }, Status::read,
          "0123456789abcdef" },
        { "empty", [] (const juce::File&, const juce::File& path) { Testing::writeExactly (path, ""); }, Status::read },
        { "17 bytes", [] (const juce::File&, const juce::File& path) { Testing::writeExactly (path, "0123456789abcdefg"); },
          Status::tooLarge },
        { "nothing there", [] (const juce::File&, const juce::File&) {}, Status::missing },
        { "a file where a folder on the way belongs",
          [] (const juce::File& folder, const juce::File&) { Testing::writeExactly (folder.getChildFile ("sub"), "x"); }, Status::missing },
        { "a link to a small file",
          [] (const juce::File& folder, const juce::File& path)
          {
              Testing::writeExactly (folder.getChildFile ("real.txt"), "linked");
              ASSERT_TRUE (folder.getChildFile ("real.txt").createSymbolicLink (path, false));
          },
          Status::read, "linked" },
        { "a link to nothing",
          [] (const juce::File& folder, const juce::File& path)
          { ASSERT_TRUE (folder.getChildFile ("gone").createSymbolicLink (path, false)); },
          Status::notRegular },
        { "a link to a named pipe",
          [] (const juce::File& folder, const juce::File& path)
          {
              ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600), 0);
              ASSERT_TRUE (folder.getChildFile ("pipe").createSymbolicLink (path, false));
          },
          Status::notRegular },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        const auto path = folder.path.getChildFile ("sub").getChildFile ("file.txt");
        folder.path.getChildFile ("sub").createDirectory();
        c.arrange (folder.path, path);

        const auto read = Testing::callOnAnotherThread (path, [&path] { return Quillforge::readSmallRegularFile (path, 16); });

        ASSERT_TRUE (read.returned) << c.what;
        EXPECT_EQ (read.result.status, c.status) << c.what;
        EXPECT_EQ (read.result.bytes.toString().toStdString(), c.bytes) << c.what;
    }
}

// The places every reader of ours meets, with the status each gives.
class SmallFileOddFile : public testing::TestWithParam<Testing::OddFile>
{
};

TEST_P (SmallFileOddFile, IsNotReadAndNothingWaits)
{
    using Status = Quillforge::SmallFileRead::Status;
    const auto& odd = GetParam();
    if (Testing::provesNothingHere (odd))
        GTEST_SKIP() << Testing::kRootReadsAnyFile;
    TemporaryFolder folder;
    const auto path = folder.path.getChildFile ("file.txt");
    odd.make (path, "good");
    const auto before = Testing::describe (path);

    const auto read = Testing::callOnAnotherThread (path, [&path] { return Quillforge::readSmallRegularFile (path, 4096); });

    ASSERT_TRUE (read.returned);
    EXPECT_LT (read.took.count(), 100);
    const auto expected = ! odd.isRegularFile ? Status::notRegular : odd.needsUnprivilegedUser ? Status::unreadable : Status::tooLarge;
    EXPECT_EQ (read.result.status, expected);
    EXPECT_EQ (read.result.bytes.getSize(), 0u);
    EXPECT_EQ (Testing::describe (path), before);
}

INSTANTIATE_TEST_SUITE_P (Table, SmallFileOddFile, testing::ValuesIn (Testing::unreadableFiles()),
                          [] (const testing::TestParamInfo<Testing::OddFile>& info) { return Testing::rowName (info.param.name); });

// A folder, pipe or device in the target's place is the user's: the write is refused at once and
// leaves it as it was. A rename would have put a file in the place of a pipe or a link.
class AtomicTextFileOddTarget : public testing::TestWithParam<Testing::OddFile>
{
};

TEST_P (AtomicTextFileOddTarget, IsRefusedAndLeftAsItWas)
{
    TemporaryFolder folder;
    const auto target = folder.path.getChildFile ("settings.txt");
    GetParam().make (target, "keep");
    const auto before = Testing::describe (target);

    const auto write = Testing::callOnAnotherThread (target, [&target] { return Quillforge::writeTextFileAtomically (target, "new\n"); });

    ASSERT_TRUE (write.returned);
    EXPECT_FALSE (write.result);
    EXPECT_LT (write.took.count(), 100);
    EXPECT_EQ (Testing::describe (target), before);
    EXPECT_EQ (namesIn (folder.path), "settings.txt");
}

INSTANTIATE_TEST_SUITE_P (Table, AtomicTextFileOddTarget, testing::ValuesIn (Testing::notRegularFiles()),
                          [] (const testing::TestParamInfo<Testing::OddFile>& info) { return Testing::rowName (info.param.name); });

// Windows' ReplaceFile can take the target away and then fail to rename the replacement, which
// keeps its temporary name: the temporary is then the only copy of the file. This plays that
// failure (and a plain refusal) on any system, over real files.
class FailingReplace final : public Quillforge::FileOperations
{
public:
    FailingReplace (ReplaceResult replaceEnd, int failingMoves) : ending (replaceEnd), movesToFail (failingMoves) {}

    ReplaceResult replace (const juce::File&, const juce::File& target) override
    {
        if (ending == ReplaceResult::failedTargetGone)
            target.deleteFile();
        return ending;
    }

    bool move (const juce::File& from, const juce::File& to) override
    {
        if (movesToFail > 0)
        {
            --movesToFail;
            return false;
        }
        return from.moveFileTo (to);
    }

    void pause (std::chrono::milliseconds) override {}

private:
    ReplaceResult ending;
    int movesToFail;
};

TEST (AtomicTextFile, FailedReplaceNeverRemovesTheOnlyCopy)
{
    using Result = Quillforge::FileOperations::ReplaceResult;
    struct Case
    {
        const char* what;
        Result replaceEnd;
        int failingMoves;
        bool written;
        const char* left; // the folder's names afterwards
    };
    const Case cases[] = {
        { "target taken, the move works at once", Result::failedTargetGone, 0, true, "hitstats.txt" },
        { "target taken, the move works on the last attempt", Result::failedTargetGone, 3, true, "hitstats.txt" },
        { "target taken, every move fails: the temporary is kept", Result::failedTargetGone, 100, false, "hitstats-1.tmp" },
        { "target kept, every replace fails: the temporary goes", Result::failed, 0, false, "hitstats.txt" },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        const auto target = folder.path.getChildFile ("hitstats.txt");
        const auto temporary = folder.path.getChildFile ("hitstats-1.tmp");
        Testing::writeExactly (target, "total=12\r\nhits=9\r\n");
        FailingReplace operations (c.replaceEnd, c.failingMoves);

        EXPECT_EQ (Quillforge::writeTextFileAtomically (target, "total=13\nhits=10\n", temporary, operations), c.written) << c.what;

        EXPECT_EQ (namesIn (folder.path), c.left) << c.what;
        const auto survivor = target.existsAsFile() ? target : temporary;
        EXPECT_EQ (bytesOf (survivor), c.replaceEnd == Result::failed ? "total=12\r\nhits=9\r\n" : "total=13\r\nhits=10\r\n") << c.what;
    }
}

TEST (AtomicFile, WritesTheBytesAsTheyAre)
{
    struct Case
    {
        const char* what;
        const char* before; // nullptr: no file yet
        std::string bytes;
    };
    const Case cases[] = {
        { "new file, line ends and zero bytes untouched", nullptr, std::string ("a\nb\r\n\0\xff", 7) },
        { "a longer old file leaves no tail", "0123456789abcdef0123456789", "x" },
        { "no bytes leave an empty file", "old", "" },
        { "more than a write at a time", nullptr, std::string (3 << 20, 'q') },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        const auto target = folder.path.getChildFile ("out.wav");
        if (c.before != nullptr)
        {
            ASSERT_TRUE (target.replaceWithText (c.before, false, false, nullptr)) << c.what;
        }

        EXPECT_TRUE (Quillforge::writeFileAtomically (target, c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ (bytesOf (target), c.bytes) << c.what;
        EXPECT_EQ (namesIn (folder.path), "out.wav") << c.what;
    }
}

#if JUCE_LINUX
// A limit on the size of the files this process writes, as a disk that fills up: a write across
// the limit is cut short, the next one fails. The signal the system sends with it is ignored
// meanwhile, as a program that checks its writes ignores it.
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &before);
        auto limited = before;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
        handler = std::signal (SIGXFSZ, SIG_IGN);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &before);
        std::signal (SIGXFSZ, handler);
    }

    rlimit before {};
    void (*handler) (int) = nullptr;
};
#endif

// The binary writer meets the text writer's failures, and a write that the system cuts short,
// which the framework's buffered file stream lets through when it writes out its buffer.
TEST (AtomicFile, FailedOrShortWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    const std::string bytes (100000, 'n');
    for (const auto& c : failureCases)
    {
        TemporaryFolder folder;
        const auto target = folder.path.getChildFile ("settings.txt");
        ASSERT_TRUE (target.replaceWithText ("keep", false, false, nullptr));
        const auto temporary = c.arrange (folder.path, target);

        EXPECT_FALSE (Quillforge::writeFileAtomically (target, bytes.data(), bytes.size(), temporary)) << c.what;

        EXPECT_EQ (bytesOf (c.targetIsFolder ? target.getChildFile ("keep") : target), "keep") << c.what;
        EXPECT_FALSE (temporary.exists() || temporary.isSymbolicLink()) << c.what;
        EXPECT_EQ (namesIn (folder.path), "settings.txt") << c.what;
    }

#if JUCE_LINUX
    for (const size_t size : { bytes.size(), (size_t) 1000 }) // past the limit at once, and in the last write
    {
        TemporaryFolder folder;
        const auto target = folder.path.getChildFile ("settings.txt");
        ASSERT_TRUE (target.replaceWithText ("keep", false, false, nullptr));
        {
            const ScopedFileSizeLimit limit (512);
            EXPECT_FALSE (Quillforge::writeFileAtomically (target, bytes.data(), size)) << size;
            // The text writer goes the same way: through the buffered stream it once took, the
            // last write's shortfall went unnoticed.
            EXPECT_FALSE (Quillforge::writeTextFileAtomically (target, juce::String (bytes.substr (0, size)))) << size;
        }
        EXPECT_EQ (bytesOf (target), "keep") << size;
        EXPECT_EQ (namesIn (folder.path), "settings.txt") << size;
    }
#endif
}

// The lock must exclude threads of the same process too, where the POSIX lock behind
// juce::InterProcessLock does not.
TEST (FileLock, ExcludesOtherThreadsUntilReleased)
{
    const auto name = "quillforge-files-test-" + juce::String::toHexString (juce::Random().nextInt64());
    const Thudlantern::Testing::LockFilesRemoved lockFiles { { name, name + "-other" } };
    const auto tryFromAnotherThread = [] (const juce::String& lockName)
    {
        return std::async (std::launch::async,
                           [lockName] { return Quillforge::FileLock (lockName, std::chrono::milliseconds (50)).isLocked(); })
            .get();
    };

    {
        const Quillforge::FileLock held (name, std::chrono::milliseconds (200));
        ASSERT_TRUE (held.isLocked());

        EXPECT_FALSE (tryFromAnotherThread (name));
        EXPECT_TRUE (tryFromAnotherThread (name + "-other")) << "locks of other names are independent";
    }

    EXPECT_TRUE (tryFromAnotherThread (name));
}
} // namespace
