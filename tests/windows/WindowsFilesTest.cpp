// The Windows branches of the file code on the system's own calls: a write that replaces through
// ReplaceFile or moves into an empty place, a write refused or failing without harm, and what the
// small-file reader makes of folders, devices and files other programs hold open. The failure in
// which ReplaceFile takes the target away is played on every system by the files test.
#include "Quillforge/Runtime/Files/AtomicTextFile.h"
#include "Quillforge/Runtime/Files/SmallFile.h"
#include "Quillforge/Runtime/Files/WindowsHeader.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

namespace
{
using Thudlantern::Testing::bytesOf;
using Thudlantern::Testing::namesIn;
using Thudlantern::Testing::TemporaryFolder;
using Status = Quillforge::SmallFileRead::Status;

// The folder's names but for the empty "rf….tmp" files that Wine's ReplaceFile makes for itself
// and leaves behind when it fails: Wine's, not ours, and not made by Windows' own.
std::string namesButWines (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        if (! (child.getFileName().startsWith ("rf") && child.hasFileExtension ("tmp") && child.getSize() == 0))
            names.add (child.getFileName());
    names.sort (false);
    return names.joinIntoString (", ").toStdString();
}

// A handle of another program, held while the test runs.
struct HeldOpen
{
    HeldOpen (const juce::File& file, DWORD share)
        : handle (CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldOpen()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle (handle);
    }
    HANDLE handle;
};

TEST (WindowsAtomicTextFile, CreatesThenReplacesWithNothingLeftBeside)
{
    TemporaryFolder folder;
    const auto target = folder.path.getChildFile ("hitstats.txt");

    for (const auto* text : { "total=1\nhits=1\n", "total=2\nhits=1\n" })
    {
        ASSERT_TRUE (Quillforge::writeTextFileAtomically (target, text)) << text;
        EXPECT_EQ (bytesOf (target), juce::String (text).replace ("\n", "\r\n").toStdString());
        EXPECT_EQ (namesIn (folder.path), "hitstats.txt");
    }
}

// Folders are refused before anything is written; a target another program holds open without
// letting it be deleted makes ReplaceFile fail with the target whole, and the temporary goes.
TEST (WindowsAtomicTextFile, FailuresKeepTheOldTarget)
{
    TemporaryFolder folder;
    const auto target = folder.path.getChildFile ("hitstats.txt");
    ASSERT_TRUE (target.replaceWithText ("keep", false, false, nullptr));
    {
        const HeldOpen reader (target, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_NE (reader.handle, INVALID_HANDLE_VALUE);
        EXPECT_FALSE (Quillforge::writeTextFileAtomically (target, "new\n"));
    }
    EXPECT_EQ (bytesOf (target), "keep");
    EXPECT_EQ (namesButWines (folder.path), "hitstats.txt");

    const auto place = folder.path.getChildFile ("ui.xml");
    ASSERT_TRUE (place.createDirectory());
    EXPECT_FALSE (Quillforge::writeTextFileAtomically (place, "new\n"));
    EXPECT_TRUE (place.isDirectory());
    EXPECT_EQ (namesButWines (folder.path), "hitstats.txt, ui.xml");
}

TEST (WindowsSmallFile, ReadsOnlyRegularFilesWithinTheLimitThatCanBeOpened)
{
    TemporaryFolder folder;
    const auto small = folder.path.getChildFile ("small.txt");
    const auto large = folder.path.getChildFile ("large.txt");
    ASSERT_TRUE (small.replaceWithText ("total=1", false, false, nullptr));
    ASSERT_TRUE (large.replaceWithText (juce::String::repeatedString ("x", 4097), false, false, nullptr));

    const auto read = [] (const juce::File& file) { return Quillforge::readSmallRegularFile (file, 4096); };
    EXPECT_EQ (read (small).status, Status::read);
    EXPECT_EQ (read (small).bytes.toString(), "total=1");
    EXPECT_EQ (read (large).status, Status::tooLarge);
    EXPECT_EQ (read (folder.path).status, Status::notRegular);
    EXPECT_EQ (read (folder.path.getChildFile ("none.txt")).status, Status::missing);
    // Reserved names stand for devices in any folder.
    EXPECT_EQ (read (folder.path.getChildFile ("NUL")).status, Status::notRegular);
    EXPECT_EQ (read (folder.path.getChildFile ("nul.txt")).status, Status::notRegular);
    {
        // As the framework's own readers and writers hold a file.
        const HeldOpen sharing (small, FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_EQ (read (small).status, Status::read);
    }
    {
        const HeldOpen exclusive (small, 0);
        ASSERT_NE (exclusive.handle, INVALID_HANDLE_VALUE);
        EXPECT_EQ (read (small).status, Status::unreadable);
    }
}
} // namespace
