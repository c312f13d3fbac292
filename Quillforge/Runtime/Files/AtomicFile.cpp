#include "Quillforge/Runtime/Files/AtomicFile.h"

#include "Quillforge/Runtime/Files/SmallFile.h"

namespace Quillforge
{
namespace
{
constexpr int kPlacingAttempts = 5;
constexpr auto kPlacingRetryWait = std::chrono::milliseconds (10);
// Bytes handed to the system at a time: each write is checked as a whole, and no single write
// comes near the sizes a system may cut short without an error.
constexpr size_t kChunk = 1 << 20;

bool writeChecked (const juce::File& file, const char* data, size_t size)
{
    // No buffer: each write below goes straight to the file and says whether all of it arrived.
    juce::FileOutputStream out (file, 0);

    if (out.failedToOpen())
        return false;

    for (size_t done = 0; done < size; done += kChunk)
        if (! out.write (data + done, juce::jmin (kChunk, size - done)))
            return false;

    out.flush();
    return out.getStatus().wasOk() && out.getPosition() == (juce::int64) size;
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

bool writeFileAtomically (const juce::File& target, const void* data, size_t size)
{
    return writeFileAtomically (target, data, size, temporarySiblingOf (target));
}

bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data)
{
    return writeFileAtomically (target, data.getData(), data.getSize());
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t size, const juce::File& temporary,
                          FileOperations& operations)
{
    // A folder, a pipe or a device (or a link to one) is the user's, not a file of ours to replace.
    if (kindOf (target) == PathKind::other)
        return false;

    bool temporaryIsTheOnlyCopy = false;

    if (writeChecked (temporary, static_cast<const char*> (data), size) && putInPlace (temporary, target, operations, temporaryIsTheOnlyCopy))
        return true;

    // Removing the temporary after the target went would lose the file altogether.
    if (! temporaryIsTheOnlyCopy)
        temporary.deleteFile();

    return false;
}
} // namespace Quillforge
