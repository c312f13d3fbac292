#pragma once

#include "Quillforge/Runtime/Files/AtomicFile.h"

#include <juce_core/juce_core.h>

namespace Quillforge
{
// writeFileAtomically for `text`: UTF-8 without a byte-order mark, CR LF line ends.
bool writeTextFileAtomically (const juce::File& target, const juce::String& text);

// The same through a temporary of the caller's choosing and the given file operations.
bool writeTextFileAtomically (const juce::File& target, const juce::String& text, const juce::File& temporary,
                              FileOperations& operations = systemFileOperations());
} // namespace Quillforge
