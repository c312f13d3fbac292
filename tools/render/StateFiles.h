#pragma once

#include <juce_core/juce_core.h>

namespace Thudlantern::Render
{
// Reads a saved plug-in state (the chunk a host stores with its project). Returns an empty string,
// or one plain line when the file is missing, unreadable or not a state of this plug-in.
juce::String readStateFile (const juce::File& file, juce::MemoryBlock& chunk);

// Writes a state chunk whole or not at all (Tools::writeOutputFile): a failed write leaves the old
// file as it was.
juce::String writeStateFile (const juce::File& file, const juce::MemoryBlock& chunk);
} // namespace Thudlantern::Render
