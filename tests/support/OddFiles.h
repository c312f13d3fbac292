#pragma once

// What a user or another program may leave where a file of ours belongs, for the tests of the
// readers and writers of those files (POSIX: pipes and links are made with the system's calls).
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Thudlantern::Testing
{
struct OddFile
{
    const char* name;
    // Puts the thing at `path`, whose folder exists. `content` is what a good file there holds,
    // for the things that are regular files with a fault of their own.
    void (*make) (const juce::File& path, const std::string& content);
    bool isRegularFile = false;
    // Root reads through any permissions, so the row proves nothing when the tests run as root.
    bool needsUnprivilegedUser = false;
};

inline void PrintTo (const OddFile& odd, std::ostream* os) { *os << odd.name; }

// A test name from a row's description, for readable failure lines.
inline std::string rowName (const char* description)
{
    std::string name;
    for (auto* c = description; *c != 0; ++c)
        name += std::isalnum (static_cast<unsigned char> (*c)) ? *c : '_';
    return name;
}

inline void writeExactly (const juce::File& path, const std::string& bytes)
{
    // replaceWithData deletes the file for zero bytes, so an empty file is created instead.
    ASSERT_TRUE (bytes.empty() ? path.create().wasOk() : path.replaceWithData (bytes.data(), bytes.size())) << path.getFullPathName();
}

// Folders, pipes and devices: nothing to read, nothing a writer may replace by a file.
inline std::vector<OddFile> notRegularFiles()
{
    return {
        { "a folder",
          [] (const juce::File& path, const std::string&)
          {
              ASSERT_TRUE (path.createDirectory().wasOk());
              writeExactly (path.getChildFile ("keep"), "keep");
          } },
        // Opening a pipe to read waits until someone opens it to write.
        { "a named pipe",
          [] (const juce::File& path, const std::string&) { ASSERT_EQ (::mkfifo (path.getFullPathName().toRawUTF8(), 0600), 0); } },
        // Reads without end.
        { "a link to /dev/zero",
          [] (const juce::File& path, const std::string&) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (path, false)); } },
    };
}

// The same, and regular files that are still not to be read.
inline std::vector<OddFile> unreadableFiles()
{
    auto odd = notRegularFiles();
    odd.push_back ({ "a file of 4097 bytes",
                     [] (const juce::File& path, const std::string& content)
                     {
                         ASSERT_LE (content.size(), 4097u);
                         writeExactly (path, content + std::string (4097 - content.size(), '\n'));
                     },
                     true });
    odd.push_back ({ "a file no one may read",
                     [] (const juce::File& path, const std::string& content)
                     {
                         writeExactly (path, content);
                         ASSERT_EQ (::chmod (path.getFullPathName().toRawUTF8(), 0), 0);
                     },
                     true, true });
    return odd;
}

// Root reads through any permissions: a row that needs an ordinary user is skipped with this.
inline bool provesNothingHere (const OddFile& odd) { return odd.needsUnprivilegedUser && ::geteuid() == 0; }
inline constexpr const char* kRootReadsAnyFile =
    "running as root, who reads any file whatever its permissions: this row needs an ordinary user";

// What is at `path`, without following a link and without opening a pipe, for "left as it was".
inline std::string describe (const juce::File& path)
{
    struct stat info = {};
    const auto name = path.getFullPathName().toStdString();
    if (::lstat (name.c_str(), &info) != 0)
        return "nothing";
    if (S_ISLNK (info.st_mode))
        return "a link to " + path.getLinkedTarget().getFullPathName().toStdString();
    if (S_ISFIFO (info.st_mode))
        return "a named pipe";
    if (S_ISDIR (info.st_mode))
    {
        std::string text = "a folder holding";
        for (const auto& child : path.findChildFiles (juce::File::findFilesAndDirectories, false))
            text += " " + child.getFileName().toStdString() + ": " + describe (child);
        return text;
    }
    if (! S_ISREG (info.st_mode))
        return "something else";

    std::string text = "a file of mode " + std::to_string (info.st_mode & 0777) + ", " + std::to_string (info.st_size) + " bytes";
    if (::access (name.c_str(), R_OK) == 0)
    {
        juce::MemoryBlock bytes;
        path.loadFileAsData (bytes);
        // The start, and a hash of the whole, keep a long file's line short.
        const auto whole = bytes.toString().toStdString();
        text += ", hash " + std::to_string (std::hash<std::string> {}(whole)) + ": " + whole.substr (0, 64);
    }
    return text;
}

// A call to a reader or writer made on a thread of its own, as the message thread or the job
// thread would make it, with the time it took there.
template <typename Result> struct TimedCall
{
    bool returned = false; // false: still waiting after a few seconds
    Result result {};
    std::chrono::milliseconds took { 0 };
};

// When the call hangs, it is most likely opening a pipe at `path` to read: the pipe is then opened
// to write from here, as often as the call opens it again, so that the call can return and the
// test can end.
template <typename Call> auto callOnAnotherThread (const juce::File& path, Call call) -> TimedCall<decltype (call())>
{
    using Clock = std::chrono::steady_clock;
    TimedCall<decltype (call())> timed;
    auto future =
        std::async (std::launch::async,
                    [&call]
                    {
                        const auto start = Clock::now();
                        auto result = call();
                        return std::make_pair (result, std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start));
                    });

    timed.returned = future.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    while (future.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
    {
        const int writer = ::open (path.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close (writer);
    }

    std::tie (timed.result, timed.took) = future.get();
    return timed;
}
} // namespace Thudlantern::Testing
