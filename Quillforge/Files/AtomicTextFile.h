#pragma once

#include "Quillforge/Files/FileOperations.h"

#include <juce_core/juce_core.h>

namespace Quillforge
{
// A sibling of `target` that does not exist yet, named after it: "ui.xml" gives "ui-<64-bit random
// number in hex>.tmp". Being in the same folder keeps the final rename on one volume.
juce::File temporarySiblingOf (const juce::File& target);

// Replaces `target` with `text` (8-bit characters, no byte-order mark, CR LF line ends) such that
// a reader at any moment finds either the old file whole or the new one whole, never a cut file.
//
// juce::File::replaceWithText falls short of this twice over: it does not check its write, so a
// full disk moves a cut file into place, and a new target is moved in with moveFileTo, which
// deletes the target before the rename. Here the temporary is written through a checked stream and
// then put in the target's place in one step, retried a few times (another process may hold the
// target open on some systems).
//
// False, with the old target untouched and the temporary removed, when the write or every attempt
// fails, and at once when the target is not a regular file (a folder, a pipe, a device, or a link
// to one): those are left as they are. One failure is different: Windows' replace can take the
// target away and then fail to rename the temporary; the temporary, then the only copy, is moved
// into the empty place on the next attempts, and if they all fail it is kept under its own name
// rather than removed. The caller serialises writers.
bool writeTextFileAtomically (const juce::File& target, const juce::String& text);

// The same through a temporary of the caller's choosing, which must not exist and must lie on the
// target's volume, and through the given file operations (tests play other systems' failures).
bool writeTextFileAtomically (const juce::File& target, const juce::String& text, const juce::File& temporary,
                              FileOperations& operations = systemFileOperations());
} // namespace Quillforge
