#pragma once

#include "Quillforge/Runtime/Files/FileOperations.h"

#include <juce_core/juce_core.h>

namespace Quillforge
{
// A sibling of `target` that does not exist yet, named after it: "ui.xml" gives "ui-<64-bit random
// number in hex>.tmp". Being in the same folder keeps the final rename on one volume.
juce::File temporarySiblingOf (const juce::File& target);

// Replaces `target` with `size` bytes from `data` such that a reader at any moment finds either the
// old file whole or the new one whole, never a cut file. The bytes go to a fresh sibling, every
// write to it is checked down to the last one, and it is then put in the target's place in one
// step, retried a few times (another process may hold the target open on some systems).
//
// juce::File::replaceWithData, replaceWithText and a juce::FileOutputStream closed without a look
// at each write fall short of this: the stream keeps a buffer, and a short write when the buffer
// goes out (a full disk, a file size limit) is noticed neither by its flush nor in its status; and
// a new target is moved in with moveFileTo, which deletes the target before the rename.
//
// False, with the old target untouched and the temporary removed, when the write or every attempt
// fails, and at once when the target is not a regular file (a folder, a pipe, a device, or a link
// to one): those are left as they are. One failure is different: Windows' replace can take the
// target away and then fail to rename the temporary; the temporary, then the only copy, is moved
// into the empty place on the next attempts, and if they all fail it is kept under its own name
// rather than removed. The caller serialises writers.
bool writeFileAtomically (const juce::File& target, const void* data, size_t size);
bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data);

// The same through a temporary of the caller's choosing, which must not exist and must lie on the
// target's volume, and through the given file operations (tests play other systems' failures).
bool writeFileAtomically (const juce::File& target, const void* data, size_t size, const juce::File& temporary,
                          FileOperations& operations = systemFileOperations());
} // namespace Quillforge
