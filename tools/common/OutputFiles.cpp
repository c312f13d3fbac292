/*
 * Writes a tool's output to disk and reports failure as a message, empty on success. The memory
 * block and PNG versions both end in the raw data version, which creates the folder first.
 */
#include "common/OutputFiles.h"

#include "Quillforge/Runtime/Files/AtomicFile.h"

namespace Thudlantern::Tools
{
juce::String writeOutputFile (const juce::File& file, const void* data, size_t size, const juce::String& what)
{
    const auto folder = file.getParentDirectory();
    if (! folder.createDirectory())
        return "cannot create the folder for the " + what + ": " + folder.getFullPathName();
    // Asked before the write, so the message tells whether an old file stood there beforehand.
    const bool replacing = file.exists();
    if (! Quillforge::writeFileAtomically (file, data, size))
        return "cannot write the " + what + (replacing ? " (the old file is kept): " : ": ") + file.getFullPathName();
    return {};
}

juce::String writeOutputFile (const juce::File& file, const juce::MemoryBlock& data, const juce::String& what)
{
    return writeOutputFile (file, data.getData(), data.getSize(), what);
}

juce::String writePngFile (const juce::File& file, const juce::Image& image, const juce::String& what)
{
    // Encoded in memory first, so a failed encoding touches neither folder nor file.
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return "cannot encode the " + what + " as PNG: " + file.getFullPathName();
    return writeOutputFile (file, png.getData(), png.getDataSize(), what);
}
} // namespace Thudlantern::Tools
