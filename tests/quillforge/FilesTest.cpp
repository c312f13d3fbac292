#include "Quillforge/Files/AtomicTextFile.h"
#include "Quillforge/Files/FileLock.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <future>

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
