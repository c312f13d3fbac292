#pragma once

#include "Analysis/Statistics/DetectionStatistics.h"
#include "Editor/Window/UiSettings.h"
#include "Quillforge/Runtime/Threads/WorkQueue.h"
#include "support/FileFixtures.h"

namespace Thudlantern::Testing
{
// A throw-away folder standing in for the user's application data folder: a processor's statistics
// file and an editor's settings file go there. Declare it before the processor or editor that uses
// it, so that it goes after them. Then it waits for the counts queued on the shared job thread: a
// count is due even after its instance has gone and would make the folder again. Then it removes
// the folder and the lock files of the two files (see removeLockFile).
class ThrowAwayAppData
{
public:
    // `below`: where the application data folder lies inside the throw-away folder, such as
    // ".config" when the throw-away folder is a program's home.
    explicit ThrowAwayAppData (const juce::String& below = {}) : appData (below.isEmpty() ? root.path : root.path.getChildFile (below))
    {
        appData.createDirectory();
    }

    ~ThrowAwayAppData()
    {
        // The shared thread runs jobs in the order they came, so a job posted now runs after
        // every count queued so far; a count waits two seconds at most for its file's lock.
        Quillforge::WorkQueue().waitUntilDone (10000);
        removeLockFile (DetectionStatistics (appData).getLockName());
        removeLockFile (settingsLockName (getSettingsFile (appData)));
    }

    // The folder the processor or editor is given.
    const juce::File& folder() const noexcept { return appData; }
    // The throw-away folder itself.
    const juce::File& top() const noexcept { return root.path; }

private:
    TemporaryFolder root { "thudlantern-appdata-" };
    const juce::File appData;

    JUCE_DECLARE_NON_COPYABLE (ThrowAwayAppData)
};
} // namespace Thudlantern::Testing
