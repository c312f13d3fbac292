/*
 * Encodes the text fully in memory, then hands the finished bytes to writeFileAtomically; the
 * two-argument overload picks a fresh sibling as the temporary and goes through the other one, so
 * both write the same bytes.
 */
#include "Quillforge/Runtime/Files/AtomicTextFile.h"

namespace Quillforge
{
namespace
{
juce::MemoryBlock bytesOf (const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, "\r\n");
    return bytes.getMemoryBlock();
}
} // namespace

bool writeTextFileAtomically (const juce::File& target, const juce::String& text)
{
    return writeTextFileAtomically (target, text, temporarySiblingOf (target));
}

bool writeTextFileAtomically (const juce::File& target, const juce::String& text, const juce::File& temporary, FileOperations& operations)
{
    const auto bytes = bytesOf (text);
    return writeFileAtomically (target, bytes.getData(), bytes.getSize(), temporary, operations);
}
} // namespace Quillforge
