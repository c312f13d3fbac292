/*
 * Checks how a window's scale survives in a small XML settings file: where the file lives, which
 * contents a load accepts, what a save writes or refuses, and how a scale becomes a window size.
 * The load tests put exact bytes in place, call loadSavedScale and hand its result to
 * chooseStartupScale, the same path an opening window takes. The save tests go the other way and
 * compare the file byte for byte with settingsText. Tests that touch the disk use ThrowAwayAppData
 * folders of their own. The last ones set threads, then processes, against one file.
 */
#include "support/BuiltPaths.h"
#include "Editor/Window/UiSettings.h"
#include "Quillforge/Runtime/Files/FileLock.h"
#include "support/FileFixtures.h"
#include "support/OddFiles.h"
#include "support/ThrowAwayAppData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <vector>

using namespace Thudlantern;
using Testing::bytesOf;
using Testing::namesIn;
using Testing::ThrowAwayAppData;

namespace
{
// The save tests compare whole files, so the CRLF line ends and the blank line are part of the
// format. A load does not depend on them, as the row without a header shows.
const char* const kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

// The scale is text, not a number, so that rows can hold what a float cannot carry, such as "0.6x"
// or "1e999".
std::string settingsText (const char* scale)
{
    return std::string (kHeader) + "<ThudlanternUI version=\"1\" scale=\"" + scale + "\"/>\r\n";
}

// The folders come first because a new throw-away folder does not hold them yet.
void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    Testing::writeExactly (file, bytes);
}

// Whole pixels as text keep float noise out of the tables. The rows follow a window of 871 x 1169
// at scale 1, so 0.8 gives 696.8 x 935.2, rounded to "697x935".
std::string windowAt (float scale)
{
    const auto size = windowSizeForScale (scale);
    return std::to_string (size.width) + "x" + std::to_string (size.height);
}

TEST (UiSettingsFile, LivesInTheUsersApplicationDataFolder)
{
    // Just the path is compared here. The other tests pass getSettingsFile a base folder, which
    // keeps them out of the user's own settings.
    const auto expected =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillforge/Thudlantern/ui.xml");
    EXPECT_EQ (getSettingsFile().getFullPathName(), expected.getFullPathName());
}

TEST (StartupScale, FitsTheSavedOrDefaultScaleToTheDisplay)
{
    struct Case
    {
        const char* what;
        int width, height;
        // Empty when no usable scale was loaded; the default of 0.8 then takes its place before
        // fitting.
        std::optional<float> saved;
        const char* window;
    };
    // The fitted rows leave 80 pixels of height free: 1040 - 80 = 960, so the scale is 960 / 1169
    // = 0.821 and the width 871 * 0.821 = 715. At a height of 600 the fit would be 520 / 1169 =
    // 0.445, but the lower limit of 0.45 wins and the window is 526 high. Without a display the
    // fitting is skipped, while the clamp to 0.45 and 3 still applies.
    const Case cases[] = {
        { "no file: 0.8", 1920, 1040, std::nullopt, "697x935" },
        { "no file, small display: fitted", 1366, 728, std::nullopt, "483x648" },
        { "saved 3 is fitted to the display", 1920, 1040, 3.0f, "715x960" },
        { "saved scale that fits is kept", 1920, 1040, 0.6f, "523x701" },
        { "saved scale on the small display", 1366, 728, 0.6f, "483x648" },
        { "saved scale beyond the range is clamped first", 3840, 4000, 5.0f, "2613x3507" },
        { "no display: 0.8", 0, 0, std::nullopt, "697x935" },
        { "no display: the saved scale", 0, 0, 3.0f, "2613x3507" },
        { "no display: the saved scale clamped", 0, 0, 0.2f, "392x526" },
        { "a display without height counts as none", 1920, 0, std::nullopt, "697x935" },
        { "saved scale that is not a number", 1920, 1040, std::numeric_limits<float>::quiet_NaN(), "697x935" },
        // Smaller than its own resize limits, or empty, the window would be unusable.
        { "display too small for 0.45", 1024, 600, std::nullopt, "392x526" },
        { "display smaller than the margin", 60, 60, 1.0f, "392x526" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (windowAt (chooseStartupScale (c.width, c.height, c.saved)), c.window) << c.what;
}

// What a window opening on a 1920 x 1040 display makes of each file.
TEST (UiSettingsLoad, OnlyAWellFormedScaleInRangeIsTaken)
{
    struct Case
    {
        const char* what;
        std::string bytes; // the file's content; "-" for no file
        // The value after clamping, which can differ from the text in the file.
        std::optional<float> loaded;
        const char* window;
    };
    // The size must not be below the element's own length, because the subtraction is unsigned and
    // would wrap. Trailing spaces are legal after the root element, so the 4096 and 4097 rows
    // differ in length alone.
    const auto padded = [] (std::size_t size)
    {
        const auto element = settingsText ("0.6000");
        return element + std::string (size - element.size(), ' ');
    };
    // Values a hair outside the range are taken and clamped, so 0.4499 loads as 0.45, while 0.2
    // counts as no scale and gives the default. A saved 3 loads unchanged and shrinks to 715x960
    // only when it is fitted to the display.
    const Case cases[] = {
        { "no file", "-", std::nullopt, "697x935" },
        { "as written", settingsText ("0.6000"), 0.6f, "523x701" },
        { "saved 3", settingsText ("3.0000"), 3.0f, "715x960" },
        { "lowest accepted, clamped", settingsText ("0.4499"), 0.45f, "392x526" },
        { "highest accepted, clamped", settingsText ("3.0001"), 3.0f, "715x960" },
        { "too small", settingsText ("0.2"), std::nullopt, "697x935" },
        { "too large", settingsText ("4"), std::nullopt, "697x935" },
        { "not a number", settingsText ("abc"), std::nullopt, "697x935" },
        { "overflowing number", settingsText ("1e999"), std::nullopt, "697x935" },
        { "number followed by text", settingsText ("0.6x"), std::nullopt, "697x935" },
        { "spaces around the number", settingsText (" 0.6000 "), 0.6f, "523x701" },
        { "no scale", std::string (kHeader) + "<ThudlanternUI version=\"1\"/>\r\n", std::nullopt, "697x935" },
        { "another root", std::string (kHeader) + "<OtherUI version=\"1\" scale=\"0.6\"/>\r\n", std::nullopt, "697x935" },
        { "cut short", std::string (kHeader) + "<ThudlanternUI version=\"1\" scale=\"0.6", std::nullopt, "697x935" },
        { "empty", "", std::nullopt, "697x935" },
        { "no header, LF, other version", "<ThudlanternUI version=\"7\" scale=\"0.6\"/>\n", 0.6f, "523x701" },
        { "4096 bytes", padded (4096), 0.6f, "523x701" },
        { "4097 bytes", padded (4097), std::nullopt, "697x935" },
    };

    for (const auto& c : cases)
    {
        // A new folder for each row, so a row without a file cannot find the one an earlier row
        // wrote.
        ThrowAwayAppData appData;
        const auto file = getSettingsFile (appData.folder());
        if (c.bytes != "-")
        {
            writeBytes (file, c.bytes);
        }

        const auto loaded = loadSavedScale (file);

        // This must hold before the values are compared, since both optionals are dereferenced
        // below.
        ASSERT_EQ (loaded.has_value(), c.loaded.has_value()) << c.what;
        if (loaded.has_value())
        {
            EXPECT_FLOAT_EQ (*loaded, *c.loaded) << c.what;
        }
        EXPECT_EQ (windowAt (chooseStartupScale (1920, 1040, loaded)), c.window) << c.what;
    }
}

// Whatever is in the file's place, the window opens at once at the default scale, and nothing
// there changes: not on opening, and not when a resize is saved, unless it is a regular file.
class UiSettingsOddFile : public testing::TestWithParam<Testing::OddFile>
{
};

TEST_P (UiSettingsOddFile, GivesTheDefaultAtOnceAndLeavesItAsItWas)
{
    const auto& odd = GetParam();
    // Under an account that may read any file, a row about missing permission could not fail, so
    // it is skipped.
    if (Testing::provesNothingHere (odd))
        GTEST_SKIP() << Testing::kRootReadsAnyFile;
    ThrowAwayAppData appData;
    const auto file = getSettingsFile (appData.folder());
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    odd.make (file, settingsText ("0.6000"));
    // Taken before the load, so that a change made by the load or by the later save shows up.
    const auto before = Testing::describe (file);

    // The call runs on another thread so that a load stuck on the file is reported as not returned
    // and does not hang the test.
    const auto load = Testing::callOnAnotherThread (file, [&file] { return loadSavedScale (file); });

    ASSERT_TRUE (load.returned) << "the load waited on the file";
    // The message is evaluated only when the check fails, which is when the result holds a value
    // to dereference.
    EXPECT_FALSE (load.result.has_value()) << *load.result;
    EXPECT_LT (load.took.count(), 100);
    EXPECT_EQ (Testing::describe (file), before);

    // A regular file is left out because a save may rightly replace it, however odd its content.
    if (! odd.isRegularFile)
    {
        // 1.0 is well within the range, so a refusal here comes from what stands in the file's
        // place.
        const auto save = Testing::callOnAnotherThread (file, [&file] { return saveScale (file, 1.0f); });
        ASSERT_TRUE (save.returned) << "the save waited on the file";
        EXPECT_FALSE (save.result);
        EXPECT_LT (save.took.count(), 100);
        EXPECT_EQ (Testing::describe (file), before);
        EXPECT_EQ (namesIn (file.getParentDirectory()), "ui.xml") << "no temporary is left";
    }
}

std::vector<Testing::OddFile> oddSettingsFiles()
{
    auto odd = Testing::unreadableFiles();
    // Beyond the double range, the framework's number reader overflows an int on the exponent.
    odd.push_back ({ "an exponent of eleven digits",
                     [] (const juce::File& path, const std::string&) { Testing::writeExactly (path, settingsText ("1e99999999999")); },
                     true });
    // The framework's reader recurses once per element; the file is cut before they close.
    odd.push_back ({ "elements nested 1300 deep",
                     [] (const juce::File& path, const std::string&)
                     {
                         // The root is the first level, so the loop adds 1299 more. The text comes
                         // to 42 + 42 + 1299 * 3 = 3981 bytes, under the 4096 a load accepts, and
                         // its scale is valid: neither length nor value is a reason to refuse it.
                         std::string deep = std::string (kHeader) + "<ThudlanternUI version=\"1\" scale=\"0.6000\">";
                         for (int i = 1; i < 1300; ++i)
                             deep += "<a>";
                         Testing::writeExactly (path, deep);
                     },
                     true });
    return odd;
}

// The row names become part of the test names, where GoogleTest requires them to be unique and
// accepts no spaces.
INSTANTIATE_TEST_SUITE_P (Table, UiSettingsOddFile, testing::ValuesIn (oddSettingsFiles()),
                          [] (const testing::TestParamInfo<Testing::OddFile>& info) { return Testing::rowName (info.param.name); });

TEST (UiSettingsSave, WritesFourDecimalsWithCrLfAndReadsBack)
{
    struct Case
    {
        float scale;
        const char* written;
        float loaded;
    };
    // Saving rounds but does not clamp: 0.4499 is written as it is and becomes 0.45 only on
    // loading. 697 / 871 is 0.80023, written as 0.8002, and 871 * 0.8002 = 696.98 still rounds to
    // the 697 pixels it came from.
    const Case cases[] = {
        { 0.8f, "0.8000", 0.8f },     { 1.23456f, "1.2346", 1.2346f }, { 697.0f / 871.0f, "0.8002", 0.8002f },
        { 0.4499f, "0.4499", 0.45f }, { 3.0001f, "3.0001", 3.0f },
    };

    for (const auto& c : cases)
    {
        ThrowAwayAppData appData;
        const auto file = getSettingsFile (appData.folder()); // its two folders do not exist yet

        ASSERT_TRUE (saveScale (file, c.scale)) << c.scale;

        EXPECT_EQ (bytesOf (file), settingsText (c.written)) << c.scale;
        EXPECT_EQ (namesIn (file.getParentDirectory()), "ui.xml") << c.scale;
        const auto loaded = loadSavedScale (file);
        ASSERT_TRUE (loaded.has_value()) << c.scale;
        EXPECT_FLOAT_EQ (*loaded, c.loaded) << c.scale;
    }
}

// A refused save is silent and leaves the previous file byte for byte, with no temporary beside it.
TEST (UiSettingsSave, RefusedSaveKeepsThePreviousFile)
{
    struct Case
    {
        const char* what;
        float scale;
        // Runs after the good file is in place and before the save. A plain function pointer is
        // enough because the lambdas capture nothing.
        void (*obstruct) (const juce::File& file);
    };
    const auto none = [] (const juce::File&) {};
    const Case cases[] = {
        { "too small", 0.2f, none },
        { "too large", 4.0f, none },
        { "not a number", std::numeric_limits<float>::quiet_NaN(), none },
        { "infinite", std::numeric_limits<float>::infinity(), none },
        // Nothing can be renamed over a folder that holds something: every attempt fails.
        { "rename refused", 1.0f,
          [] (const juce::File& file)
          {
              // The file has to go first, since a folder cannot be made under a name that is
              // taken.
              file.deleteFile();
              file.createDirectory();
              file.getChildFile ("ui.xml").replaceWithText (settingsText ("0.6000"));
          } },
    };

    for (const auto& c : cases)
    {
        ThrowAwayAppData appData;
        const auto file = getSettingsFile (appData.folder());
        writeBytes (file, settingsText ("0.6000"));
        c.obstruct (file);
        // In the rename row the path is now a folder, so the content to protect is the file inside
        // it.
        const auto kept = file.isDirectory() ? file.getChildFile ("ui.xml") : file;

        EXPECT_FALSE (saveScale (file, c.scale)) << c.what;

        EXPECT_EQ (bytesOf (kept), settingsText ("0.6000")) << c.what;
        EXPECT_EQ (namesIn (file.getParentDirectory()), "ui.xml") << c.what;
    }
}

TEST (UiSettingsSave, FolderThatCannotBeMadeIsRefused)
{
    ThrowAwayAppData appData;
    appData.folder().getChildFile ("Quillforge").replaceWithText ("keep"); // a file where a folder belongs

    EXPECT_FALSE (saveScale (getSettingsFile (appData.folder()), 1.0f));
    EXPECT_EQ (bytesOf (appData.folder().getChildFile ("Quillforge")), "keep");
}

// Another writer (here a thread of this process, as a second plug-in window in the same host)
// holding the file past the wait: the save gives up instead of writing under it. The lock is the
// file's own: a save of another file (another user's, a test's throw-away folder) goes ahead.
TEST (UiSettingsSave, GivesUpWhileAnotherWriterHoldsTheFileButNotForAnotherFile)
{
    ThrowAwayAppData appData, otherAppData;
    const auto file = getSettingsFile (appData.folder()), otherFile = getSettingsFile (otherAppData.folder());
    writeBytes (file, settingsText ("0.6000"));
    EXPECT_NE (settingsLockName (file), settingsLockName (otherFile));
    // A different spelling of the same path must give the same name, or two writers could hold
    // separate locks on one file.
    EXPECT_EQ (settingsLockName (file), settingsLockName (appData.folder().getChildFile ("Quillforge/Thudlantern/../Thudlantern/ui.xml")));

    {
        // The inner block sets how long the lock is held: it is released at the closing brace,
        // before the last save.
        const Quillforge::FileLock otherWriter (settingsLockName (file), std::chrono::milliseconds (1000));
        ASSERT_TRUE (otherWriter.isLocked());
        // Calling get() at once waits for the save, so it runs entirely while this thread holds
        // the lock.
        EXPECT_FALSE (std::async (std::launch::async, [&file] { return saveScale (file, 1.0f); }).get());
        EXPECT_EQ (bytesOf (file), settingsText ("0.6000"));
        EXPECT_TRUE (std::async (std::launch::async, [&otherFile] { return saveScale (otherFile, 2.0f); }).get());
        EXPECT_EQ (bytesOf (otherFile), settingsText ("2.0000"));
    }

    EXPECT_TRUE (saveScale (file, 1.0f)) << "the lock is free again once the other writer is done";
    EXPECT_EQ (bytesOf (file), settingsText ("1.0000"));
}

// Several hosts at once: writer processes save their own scales over and over while reader
// processes load the file over and over. No reader may ever find the file missing or cut, and
// the file the writers leave is whole.
TEST (UiSettingsConcurrency, ReadersNeverSeeAMissingOrPartialFile)
{
    // Four decimals, as a save writes them, so these strings can be compared with the file's text
    // at the end.
    const juce::StringArray written { "0.6000", "1.2500", "2.5000" };
    const juce::String initial = "0.8000";
    const auto runMs = "1500";
    ThrowAwayAppData appData;
    const auto file = getSettingsFile (appData.folder());
    writeBytes (file, settingsText (initial.toRawUTF8()));

    // A ChildProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<juce::ChildProcess>> workers;
    // ASSERT_TRUE returns from this lambda alone: a worker that does not start marks the test as
    // failed and is not added, and the others still run.
    const auto start = [&workers] (const juce::StringArray& command)
    {
        auto worker = std::make_unique<juce::ChildProcess>();
        ASSERT_TRUE (worker->start (command)) << command.joinIntoString (" ");
        workers.push_back (std::move (worker));
    };

    for (const auto& scale : written)
        start ({ Thudlantern::Testing::Built::uiSettingsWorker, "save", file.getFullPathName(), scale, runMs });
    // Readers also accept the initial scale, because one may load the file before the first save.
    for (int i = 0; i < 3; ++i)
        start ({ Thudlantern::Testing::Built::uiSettingsWorker, "load", file.getFullPathName(),
                 written.joinIntoString (",") + "," + initial, runMs });

    // Waiting begins after all the workers have been started, so that writers and readers overlap.
    for (auto& worker : workers)
    {
        const auto output = worker->readAllProcessOutput(); // returns once the worker has exited
        // Only a safety net against a hung worker; they finish long before.
        ASSERT_TRUE (worker->waitForProcessToFinish (60000));
        EXPECT_EQ (worker->getExitCode(), 0u) << output;
    }

    const auto final = loadSavedScale (file);
    ASSERT_TRUE (final.has_value());
    // Which writer saves last is open, so any of the three scales will do, but the initial one
    // must have been replaced.
    EXPECT_TRUE (written.contains (juce::String (*final, 4))) << *final;
    EXPECT_EQ (bytesOf (file), settingsText (juce::String (*final, 4).toRawUTF8()));
    EXPECT_EQ (namesIn (file.getParentDirectory()), "ui.xml");
}
} // namespace
