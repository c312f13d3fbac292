#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace Thudlantern::Testing
{
// A fresh, empty folder under the system's temporary folder, removed with everything in it. The random
// name keeps test processes that ctest runs side by side apart.
struct TemporaryFolder
{
    explicit TemporaryFolder (const juce::String& prefix = "thudlantern-test-")
        : path (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile (prefix + juce::String::toHexString (juce::Random().nextInt64()), {}, false))
    {
        path.createDirectory();
    }

    ~TemporaryFolder() { path.deleteRecursively(); }

    const juce::File path;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};

// A file's exact bytes, for checks of line ends and byte-order marks.
inline std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data.toString().toStdString();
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
