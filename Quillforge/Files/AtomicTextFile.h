#pragma once

#include <juce_core/juce_core.h>

namespace Quillforge
{
// A sibling of `target` that does not exist yet, named after it: "ui.xml" gives "ui-<64-bit random
// number in hex>.tmp". Being in the same folder keeps the final rename on one volume.
juce::File temporarySiblingOf (const juce::File& target);

// Replaces `target` with `text` (8-bit characters, no byte-order mark, CR LF line ends) such that
// a reader at any moment finds either the old file whole or the new one whole, never a cut file and
// never no file at all.
//
// juce::File::replaceWithText falls short of this twice over: it does not check its write, so a
// full disk moves a cut file into place, and a new target is moved in with moveFileTo, which
// deletes the target before the rename. Here the temporary is written through a checked stream and
// then renamed over the target in one step, retried a few times (another process may hold the
// target open on some systems); the temporary is removed on every failure, and the old target
// is then untouched. Refused at once when the target is not a regular file (a folder, a pipe, a
// device, or a link to one): those are left as they are. The caller serialises writers.
bool writeTextFileAtomically (const juce::File& target, const juce::String& text);

// The same through a temporary of the caller's choosing, which must not exist and must lie on the
// target's volume.
bool writeTextFileAtomically (const juce::File& target, const juce::String& text, const juce::File& temporary);
} // namespace Quillforge
