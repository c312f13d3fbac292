#pragma once

#include <juce_core/juce_core.h>

namespace Quillforge
{
// Replaces `target` with `size` bytes from `data`, as writeTextFileAtomically does for text: a
// reader at any moment finds either the old file whole or the new one whole. The bytes go to a
// fresh sibling (temporarySiblingOf), every write to it is checked, down to the last one, and then
// it is renamed over the target in one step, retried a few times; on any failure the temporary is
// removed and the old target is untouched. The caller serialises writers.
//
// juce::File::replaceWithData and a juce::FileOutputStream closed without a look at each write fall
// short of this: the stream keeps a buffer, and a short write when the buffer goes out (a full
// disk, a file size limit) is noticed neither by its flush, nor by a seek, nor in its status.
bool writeFileAtomically (const juce::File& target, const void* data, size_t size);
bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data);

// The same through a temporary of the caller's choosing, which must not exist and must lie on the
// target's volume.
bool writeFileAtomically (const juce::File& target, const void* data, size_t size, const juce::File& temporary);
} // namespace Quillforge
