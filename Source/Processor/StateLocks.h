#pragma once

#include <juce_core/juce_core.h>

namespace Thudlantern
{
// How the parts of the saved state are shared between the host's threads and the message thread.
//
// Hosts save and load from any thread; slot switches, copies, undo and redo come from the message
// thread. Everything a saved chunk holds besides the parameter values (the A/B slots, the
// histories, the processor's own properties on the tree, the kick snapshot's state reader) is
// copied or changed under `contents`: a short lock, never held while the host is called, so a save
// only ever waits for a copy. Whole states are applied one at a time under `application`, which
// stays held while the host hears of the new values. Code that reads or writes the tree's own
// properties holds both (ScopedTreeAccess), so the tree is never replaced under it. `application`
// is always taken first.
struct StateLocks
{
    juce::CriticalSection application;
    juce::CriticalSection contents;
};

// Held by code that reads or writes the parameter tree's own properties.
class ScopedTreeAccess
{
public:
    explicit ScopedTreeAccess (StateLocks& locks) : application (locks.application), contents (locks.contents) {}

private:
    const juce::ScopedLock application;
    const juce::ScopedLock contents;
    JUCE_DECLARE_NON_COPYABLE (ScopedTreeAccess)
};
} // namespace Thudlantern
