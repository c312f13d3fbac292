/*
 * Moves a plug-in state between disk and memory, with one error line for the first step that
 * fails.
 */
#include "render/StateFiles.h"

#include "Processor/ThudlanternProcessor.h"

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
    // The chunk is already filled here, so callers must go by the returned line and not by the
    // chunk's size.
    if (! ThudlanternProcessor::isStateChunk (chunk.getData(), (int) chunk.getSize()))
        return "not a saved Thudlantern state: " + path;
    return {};
}

juce::String writeStateFile (const juce::File& file, const juce::MemoryBlock& chunk)
{
    // The temporary is created beside the target, so the folder has to exist first. A folder that
    // is already there counts as success.
    if (! file.getParentDirectory().createDirectory())
        return "cannot create the folder for the state: " + file.getParentDirectory().getFullPathName();
    juce::TemporaryFile temp (file);
    if (! temp.getFile().replaceWithData (chunk.getData(), chunk.getSize()) || ! temp.overwriteTargetFileWithTemporary())
        return "cannot write the state file: " + file.getFullPathName();
    return {};
}
} // namespace Thudlantern::Render
