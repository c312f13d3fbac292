// The render tool's progress bar: drawn only on a console, and drawn again only when the
// percentage it shows changes, so a long render at small blocks costs a hundred redraws, not one
// per block.
#include "render/ProgressBar.h"
#include "support/BuiltPaths.h"
#include "support/FileFixtures.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace
{
using Thudlantern::Render::isConsole;
using Thudlantern::Render::ProgressBar;

// The percentages a bar's output shows, in the order it drew them.
std::vector<int> percentagesIn (const std::string& output)
{
    std::vector<int> shown;
    for (auto at = output.find ('\r'); at != std::string::npos; at = output.find ('\r', at + 1))
    {
        const auto end = output.find ('%', at);
        if (end == std::string::npos || end < 3)
            break;
        shown.push_back (std::atoi (output.substr (end - 3, 3).c_str()));
    }
    return shown;
}

// What a bar writes for a run of `blocks` equal blocks.
std::string barOutputFor (int blocks)
{
    char* buffer = nullptr;
    size_t size = 0;
    auto* stream = open_memstream (&buffer, &size);
    {
        ProgressBar bar (stream);
        for (int b = 0; b < blocks; ++b)
            bar.show ((double) (b + 1) / (double) blocks);
        bar.finish();
    }
    std::fclose (stream);
    std::string output (buffer, size);
    std::free (buffer);
    return output;
}

TEST (ProgressBar, DrawsEachPercentageOnceWhateverTheNumberOfBlocks)
{
    struct Case
    {
        int blocks;
        std::vector<int> shown;
    };
    std::vector<int> everyPercent;
    for (int p = 0; p <= 100; ++p)
        everyPercent.push_back (p);
    const Case cases[] = {
        { 5625, everyPercent }, // 60 s at 48 kHz in blocks of 512
        { 1, { 100 } },
        { 4, { 25, 50, 75, 100 } },
        { 0, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blocks);
        const auto output = barOutputFor (c.blocks);
        EXPECT_EQ (percentagesIn (output), c.shown);
        if (c.shown.empty())
        {
            EXPECT_EQ (output, "");
            continue;
        }
        const auto full = "\r[" + std::string (ProgressBar::width, '#') + "] 100%\n";
        EXPECT_EQ (output.substr (output.size() - std::min (output.size(), full.size())), full);
    }
}

TEST (ProgressBar, ConsoleIsATerminalAndNeitherAFileNorAPipeNorTheNullDevice)
{
    const int terminal = posix_openpt (O_RDWR | O_NOCTTY);
    ASSERT_GE (terminal, 0);
    ASSERT_EQ (grantpt (terminal), 0);
    ASSERT_EQ (unlockpt (terminal), 0);
    const Thudlantern::Testing::TemporaryFolder folder;
    int pipeEnds[2] = {};
    ASSERT_EQ (pipe (pipeEnds), 0);

    struct Case
    {
        const char* what;
        std::FILE* stream;
        bool console;
    };
    const Case cases[] = {
        { "terminal", std::fopen (ptsname (terminal), "w"), true },
        { "null device", std::fopen ("/dev/null", "w"), false },
        { "file", std::fopen (folder.path.getChildFile ("log.txt").getFullPathName().toRawUTF8(), "w"), false },
        { "pipe", fdopen (pipeEnds[1], "w"), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NE (c.stream, nullptr);
        EXPECT_EQ (isConsole (c.stream), c.console);
        std::fclose (c.stream);
    }
    close (pipeEnds[0]);
    close (terminal);
}

// The built tool with its error output on a terminal, as a person runs it: 8 s of demo in blocks of
// 64 samples is 6000 blocks, and the bar shows each percentage once.
TEST (ProgressBar, TheRenderToolRedrawsOnlyWhenThePercentageChanges)
{
    const Thudlantern::Testing::TemporaryFolder folder;
    const auto gen = Thudlantern::Testing::runTool ({ Thudlantern::Testing::Built::demoGenTool, "--out", folder.path.getFullPathName() });
    ASSERT_EQ (gen.exitCode, 0) << gen.output;

    const int terminal = posix_openpt (O_RDWR | O_NOCTTY);
    ASSERT_GE (terminal, 0);
    ASSERT_EQ (grantpt (terminal), 0);
    ASSERT_EQ (unlockpt (terminal), 0);
    const int errorOutput = open (ptsname (terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE (errorOutput, 0);

    const auto path = [&folder] (const char* name) { return folder.path.getChildFile (name).getFullPathName().toStdString(); };
    std::vector<std::string> args { Thudlantern::Testing::Built::renderTool,
                                    "--bass",
                                    path ("demo-bass.wav"),
                                    "--kick",
                                    path ("demo-kick.wav"),
                                    "-o",
                                    path ("out.wav"),
                                    "--block",
                                    "64" };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, errorOutput, 2);
    pid_t child = 0;
    ASSERT_EQ (posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy (&actions);
    close (errorOutput);

    // Read as the tool writes, so it never waits on a full terminal; the reads end when the tool
    // has closed its end.
    std::string output;
    char chunk[4096];
    for (ssize_t n; (n = read (terminal, chunk, sizeof (chunk))) > 0;)
        output.append (chunk, (size_t) n);
    close (terminal);
    int status = -1;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << output;

    const auto shown = percentagesIn (output);
    ASSERT_FALSE (shown.empty()) << output;
    EXPECT_LE (shown.size(), 101u);
    EXPECT_EQ (std::adjacent_find (shown.begin(), shown.end(), std::greater_equal<int>()), shown.end()) << "a percentage drawn twice";
    EXPECT_EQ (shown.back(), 100);
}
} // namespace
