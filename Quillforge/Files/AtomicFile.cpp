#include "Quillforge/Files/AtomicFile.h"

#include "Quillforge/Files/AtomicTextFile.h"

namespace Quillforge
{
namespace
{
constexpr int kRenameAttempts = 5;
constexpr int kRenameRetryMs = 10;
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

bool renameOver (const juce::File& temporary, const juce::File& target)
{
    for (int attempt = 0; attempt < kRenameAttempts; ++attempt)
    {
        // One step over an existing target (ReplaceFile on Windows, rename elsewhere); another
        // process may hold the target open for a moment on some systems.
        if (temporary.replaceFileIn (target))
            return true;

        juce::Thread::sleep (kRenameRetryMs);
    }

    return false;
}
} // namespace

bool writeFileAtomically (const juce::File& target, const void* data, size_t size)
{
    return writeFileAtomically (target, data, size, temporarySiblingOf (target));
}

bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data)
{
    return writeFileAtomically (target, data.getData(), data.getSize());
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t size, const juce::File& temporary)
{
    if (writeChecked (temporary, static_cast<const char*> (data), size) && renameOver (temporary, target))
        return true;

    temporary.deleteFile();
    return false;
}
} // namespace Quillforge
