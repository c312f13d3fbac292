#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Thudlantern::Tools
{
// A tool's output, written as the plug-in writes its own files (Quillforge::writeFileAtomically):
// whole or not at all, and over an old file only once the new one is complete and checked, so a
// full disk or a failed write with --force never costs the user a good file. `what` names the
// output in the message ("report", "plot"). Returns an empty string, or one plain line that says
// the file was not written and, when there is one, that the old file is kept.
juce::String writeOutputFile (const juce::File& file, const void* data, size_t size, const juce::String& what);
juce::String writeOutputFile (const juce::File& file, const juce::MemoryBlock& data, const juce::String& what);

// The same for a picture, as PNG.
juce::String writePngFile (const juce::File& file, const juce::Image& image, const juce::String& what);
} // namespace Thudlantern::Tools
