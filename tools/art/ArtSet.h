#pragma once

#include <juce_core/juce_core.h>

namespace Art
{
// Every picture of the plug-in, by its file name relative to the assets folder.
juce::StringArray artFileNames();

// Draws the pictures whose names contain `only` (all when empty) into `dir`, keeping the assets
// folder's layout. Existing files are replaced only with `force`. Returns how many files were
// written, or -1 with `error` set.
int writeArtSet (const juce::File& dir, const juce::String& only, bool force, juce::String& error);

// One picture's bytes, exactly as written to its file.
juce::MemoryBlock drawArt (const juce::String& name);
} // namespace Art
