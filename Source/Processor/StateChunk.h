#pragma once

#include <juce_core/juce_core.h>

namespace Thudlantern
{
// How deep a chunk's elements may open (a leaf may sit one level below). Ours open two deep: the
// state, a slot; anything much deeper is not ours, and the framework's reader recurses per level.
constexpr int kMaximumOpenElementDepth = 16;

// The XML of a saved state chunk, or nothing when the data is not a complete chunk of ours. A
// slot stored on its own comes back as a whole state (its tag becomes the tree's). Data that
// the framework's XML reader could not read safely is never handed to it.
std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes);
} // namespace Thudlantern
