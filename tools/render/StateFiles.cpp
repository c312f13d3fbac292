/*
 * Loads and saves the plug-in's state as a raw chunk, reporting trouble as a line of text that the
 * caller can print.
 */
#include "render/StateFiles.h"

#include "Processor/ThudlanternProcessor.h"
#include "common/OutputFiles.h"

namespace Thudlantern::Render
{
juce::String readStateFile (const juce::File& file, juce::MemoryBlock& chunk)
{
    const auto path = file.getFullPathName();
    if (file.isDirectory())
        return "state file is a folder: " + path;
    if (! file.existsAsFile())
        return "state file not found: " + path;
    if (! file.loadFileAsData (chunk))
        return "state file cannot be read: " + path;
    // Comes last because it needs the loaded bytes; when it refuses them, `chunk` still holds
    // them.
    if (! ThudlanternProcessor::isStateChunk (chunk.getData(), (int) chunk.getSize()))
        return "not a saved Thudlantern state: " + path;
    return {};
}

juce::String writeStateFile (const juce::File& file, const juce::MemoryBlock& chunk)
{
    return Tools::writeOutputFile (file, chunk, "state file");
}
} // namespace Thudlantern::Render
