#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <string>
#include <vector>

namespace Thudlantern::Testing
{
// Removes `folder` when the test program ends, after the framework has shut down. For a folder that
// cannot go yet because the program still holds a file in it: on Windows a plug-in's module stays
// loaded, its file open, until the framework's shutdown lets go of its module cache.
inline void removeAtExit (const juce::File& folder)
{
    struct Remover
    {
        ~Remover()
        {
            for (const auto& f : folders)
                f.deleteRecursively();
        }
        std::mutex mutex;
        std::vector<juce::File> folders;
    };
    // Made on the first call, after main has begun, so it goes after main has returned.
    static Remover remover;
    const std::lock_guard<std::mutex> guard (remover.mutex);
    remover.folders.push_back (folder);
}

// A fresh, empty folder under the system's temporary folder, removed with everything in it (at the
// program's end if a file in it is still held open then). The random name keeps test processes
// that ctest runs side by side apart.
struct TemporaryFolder
{
    explicit TemporaryFolder (const juce::String& prefix = "thudlantern-test-")
        : path (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile (prefix + juce::String::toHexString (juce::Random().nextInt64()), {}, false))
    {
        path.createDirectory();
    }

    ~TemporaryFolder()
    {
        if (! path.deleteRecursively())
            removeAtExit (path);
    }

    const juce::File path;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};

// On Linux juce::InterProcessLock is a file in /var/tmp (in /tmp without it) that outlives the lock
// and the process; a lock named after a throw-away file leaves one such file per test run.
inline void removeLockFile (const juce::String& lockName)
{
#if JUCE_LINUX
    for (const auto* folder : { "/var/tmp", "/tmp" })
        juce::File (folder).getChildFile (lockName).deleteFile();
#else
    juce::ignoreUnused (lockName);
#endif
}

// Removes the named locks' files when it goes, also when the test stops half-way.
struct LockFilesRemoved
{
    ~LockFilesRemoved()
    {
        for (const auto& name : names)
            removeLockFile (name);
    }

    const juce::StringArray names;
};

// A file's exact bytes, for checks of line ends and byte-order marks.
inline std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}

// Every name in a folder, hidden ones included and sorted, so that a left-over temporary shows.
inline std::string namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (child.getFileName());

    names.sort (false);
    return names.joinIntoString (", ").toStdString();
}
} // namespace Thudlantern::Testing
