#include "Quillforge/Files/AtomicFile.h"
#include "Quillforge/Files/AtomicTextFile.h"
#include "Quillforge/Files/FileLock.h"
#include "support/FileFixtures.h"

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
    EXPECT_TRUE (first.getFileName().fromFirstOccurrenceOf ("-", false, false).dropLastCharacters (4).containsOnly ("0123456789abcdef"))
        << first.getFileName();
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
        EXPECT_FALSE (temporary.exists() || temporary.isSymbolicLink()) << c.what;
        EXPECT_EQ (namesIn (folder.path), "settings.txt") << c.what;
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
