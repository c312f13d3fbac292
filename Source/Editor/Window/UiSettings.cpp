#include "Editor/Window/UiSettings.h"

#include "Editor/Layout/DesignLayout.h"
#include "Quillforge/Runtime/Files/AtomicTextFile.h"
#include "Quillforge/Runtime/Files/FileLock.h"
#include "Quillforge/Runtime/Files/SmallFile.h"
#include "Quillforge/Runtime/Text/PlainNumber.h"
#include "Quillforge/Runtime/Text/PlainXml.h"

#include <chrono>
#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr size_t kMaxFileBytes = 4096;
constexpr int kMidReplaceRetries = 3;
constexpr int kMidReplaceSleepMs = 5;

// Written values are checked with a little slack so that a scale computed as width / 871 at the
// ends of the resize range is still taken.
constexpr double kLowestAccepted = 0.4499;
constexpr double kHighestAccepted = 3.0001;
constexpr float kMinScale = 0.45f;
constexpr float kMaxScale = 3.0f;
constexpr float kDefaultScale = 0.8f;

// Room left around the window for the host's title bar and the desktop's own bars.
constexpr float kScreenMargin = 80.0f;

const char* const kRootTag = "ThudlanternUI";

// Short: the save runs on the message thread when a corner drag ends, and losing one save is
// harmless next to a stalled window.
constexpr auto kLockWait = std::chrono::milliseconds (200);

bool isAcceptedScale (double value) { return std::isfinite (value) && value >= kLowestAccepted && value <= kHighestAccepted; }

// Ours is one element; a little room for a hand-edited file, none for a deep one.
constexpr int kMaximumElementDepth = 4;

// A writer that cannot rename over the file in one step may leave it empty, or briefly closed to
// readers, for a moment.
bool mayBeMidReplace (const Quillforge::SmallFileRead& read)
{
    using Status = Quillforge::SmallFileRead::Status;
    return read.status == Status::unreadable || (read.status == Status::read && read.bytes.isEmpty());
}
} // namespace

juce::File getSettingsFile() { return getSettingsFile (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)); }

juce::File getSettingsFile (const juce::File& applicationDataFolder)
{
    return applicationDataFolder.getChildFile ("Quillforge").getChildFile ("Thudlantern").getChildFile ("ui.xml");
}

juce::String settingsLockName (const juce::File& file)
{
    return "Quillforge-Thudlantern-ui-" + juce::String::toHexString (file.hashCode64());
}

std::optional<float> loadSavedScale (const juce::File& file)
{
    auto read = Quillforge::readSmallRegularFile (file, kMaxFileBytes);

    for (int retry = 0; retry < kMidReplaceRetries && mayBeMidReplace (read); ++retry)
    {
        juce::Thread::sleep (kMidReplaceSleepMs);
        read = Quillforge::readSmallRegularFile (file, kMaxFileBytes);
    }

    if (read.status != Quillforge::SmallFileRead::Status::read)
        return std::nullopt;

    const auto root = Quillforge::parsePlainXml (read.bytes.getData(), read.bytes.getSize(), kMaximumElementDepth);

    if (root == nullptr || ! root->hasTagName (kRootTag) || ! root->hasAttribute ("scale"))
        return std::nullopt;

    const auto value = Quillforge::readPlainDecimal (root->getStringAttribute ("scale"));

    if (! value.has_value() || ! isAcceptedScale (*value))
        return std::nullopt;

    return juce::jlimit (kMinScale, kMaxScale, static_cast<float> (*value));
}

bool saveScale (const juce::File& file, float scale)
{
    if (! isAcceptedScale (scale))
        return false;

    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory() && folder.createDirectory().failed())
        return false;

    const Quillforge::FileLock lock (settingsLockName (file), kLockWait);

    if (! lock.isLocked())
        return false;

    juce::XmlElement root (kRootTag);
    root.setAttribute ("version", 1);
    root.setAttribute ("scale", juce::String (scale, 4));

    return Quillforge::writeTextFileAtomically (file, root.toString());
}

float chooseStartupScale (int userAreaWidth, int userAreaHeight, std::optional<float> saved)
{
    const bool haveDisplay = userAreaWidth > 0 && userAreaHeight > 0;
    const float fit = juce::jmin ((static_cast<float> (userAreaHeight) - kScreenMargin) / Layout::designHeight,
                                  (static_cast<float> (userAreaWidth) - kScreenMargin) / Layout::designWidth);

    float scale = kDefaultScale;

    if (saved.has_value() && std::isfinite (*saved))
        scale = juce::jlimit (kMinScale, kMaxScale, *saved);

    if (haveDisplay)
        scale = juce::jmin (fit, scale);

    // Below this the window would be smaller than its own resize limits allow (or, on a display
    // smaller than the margin, empty); a window too big for a tiny screen can still be moved.
    return juce::jmax (scale, kMinScale);
}

WindowSize windowSizeForScale (float scale)
{
    return { juce::roundToInt (scale * Layout::designWidth), juce::roundToInt (scale * Layout::designHeight) };
}
} // namespace Thudlantern
