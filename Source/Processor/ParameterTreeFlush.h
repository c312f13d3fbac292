#pragma once

#include "Quillforge/Runtime/Threads/MessageThreadTicker.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Thudlantern
{
// The framework's parameter tree copies the parameters' values into its state on a timer of its
// own (a private base of the tree), on the message thread, and nothing in its destruction waits
// for a callback of that timer the message thread is about to run or running: a host that
// destroys the plug-in on a thread of its own could free the tree under the callback. So that
// timer never runs; this ticker does its work instead, and its detach() waits for a tick in
// progress, from any thread, as every message-thread ticker of ours does.
//
// A save does not depend on it: the tree copies the values itself before it copies its state.
class ParameterTreeFlush
{
public:
    // Any thread. Stops the tree's own timer, which it started when it was made.
    explicit ParameterTreeFlush (juce::AudioProcessorValueTreeState& tree);

    // Any thread: no tick runs after this returns.
    void detach() { ticker.detach(); }

    // The rate the tree's own timer starts at (it went up to 50 Hz while values moved and down to
    // 2 Hz while none did); one hub serves every instance of the process.
    static constexpr int kHz = 10;

private:
    void flush(); // message thread

    juce::Timer& treeTimer;
    Quillforge::MessageThreadTicker ticker { [this] { flush(); }, kHz, true };

    JUCE_DECLARE_NON_COPYABLE (ParameterTreeFlush)
};
} // namespace Thudlantern
