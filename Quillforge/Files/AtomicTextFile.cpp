#include "Quillforge/Files/AtomicTextFile.h"

#include "Quillforge/Files/SmallFile.h"

namespace Quillforge
{
namespace
{
constexpr int kRenameAttempts = 5;
constexpr int kRenameRetryMs = 10;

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

bool renameOver (const juce::File& temporary, const juce::File& target)
{
    for (int attempt = 0; attempt < kRenameAttempts; ++attempt)
    {
        // replaceFileIn renames over an existing target in one step (ReplaceFile on Windows, rename
        // elsewhere); only a missing target goes through moveFileTo, whose delete then has nothing
        // to delete.
        if (temporary.replaceFileIn (target))
            return true;

        juce::Thread::sleep (kRenameRetryMs);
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

bool writeTextFileAtomically (const juce::File& target, const juce::String& text, const juce::File& temporary)
{
    // A folder, a pipe or a device (or a link to one) is the user's, not a file of ours to replace.
    if (kindOf (target) == PathKind::other)
        return false;

    if (writeChecked (temporary, text) && renameOver (temporary, target))
        return true;

    temporary.deleteFile();
    return false;
}
} // namespace Quillforge
