#include "Quillforge/Files/AtomicTextFile.h"

#include "Quillforge/Files/SmallFile.h"

namespace Quillforge
{
namespace
{
constexpr int kPlacingAttempts = 5;
constexpr auto kPlacingRetryWait = std::chrono::milliseconds (10);

bool writeChecked (const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out (file);

    if (out.failedToOpen())
        return false;

    if (! out.writeText (text, false, false, "\r\n"))
        return false;

    // The stream buffers: a full disk shows only when the buffer goes out.
    out.flush();
    return out.getStatus().wasOk();
}

// Moves the temporary into the target's place. False when it could not: the temporary is then
// still there, and `temporaryIsTheOnlyCopy` tells whether the target went on the way.
bool putInPlace (const juce::File& temporary, const juce::File& target, FileOperations& operations, bool& temporaryIsTheOnlyCopy)
{
    for (int attempt = 0; attempt < kPlacingAttempts; ++attempt)
    {
        if (attempt > 0)
            operations.pause (kPlacingRetryWait);

        switch (kindOf (target))
        {
            case PathKind::missing:
                if (operations.move (temporary, target))
                    return true;
                break;
            case PathKind::regularFile:
                switch (operations.replace (temporary, target))
                {
                    case FileOperations::ReplaceResult::replaced: return true;
                    case FileOperations::ReplaceResult::failedTargetGone: temporaryIsTheOnlyCopy = true; break;
                    case FileOperations::ReplaceResult::failed: break;
                }
                break;
            // Something not ours took the place meanwhile.
            case PathKind::other: return false;
        }
    }

    return false;
}
} // namespace

juce::File temporarySiblingOf (const juce::File& target)
{
    // A local generator: juce::Random::getSystemRandom() is shared and not thread-safe.
    juce::Random random;
    const auto folder = target.getParentDirectory();
    const auto stem = target.getFileNameWithoutExtension();

    for (;;)
    {
        const auto candidate = folder.getChildFile (stem + "-" + juce::String::toHexString (random.nextInt64()) + ".tmp");

        if (! candidate.exists())
            return candidate;
    }
}

bool writeTextFileAtomically (const juce::File& target, const juce::String& text)
{
    return writeTextFileAtomically (target, text, temporarySiblingOf (target));
}

bool writeTextFileAtomically (const juce::File& target, const juce::String& text, const juce::File& temporary, FileOperations& operations)
{
    // A folder, a pipe or a device (or a link to one) is the user's, not a file of ours to replace.
    if (kindOf (target) == PathKind::other)
        return false;

    bool temporaryIsTheOnlyCopy = false;

    if (writeChecked (temporary, text) && putInPlace (temporary, target, operations, temporaryIsTheOnlyCopy))
        return true;

    // Removing the temporary after the target went would lose the file altogether.
    if (! temporaryIsTheOnlyCopy)
        temporary.deleteFile();

    return false;
}
} // namespace Quillforge
