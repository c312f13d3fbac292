#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace Quillforge
{
// Calls a function on the message thread at a steady rate, for an owner that a host may destroy
// on any thread. A plain juce::Timer cannot be: the message thread may already have picked it
// for a callback. The tick runs under `lock()`, so once `detach()` returns the function is not
// running and never runs again, and the timer itself is deleted on the message thread.
class MessageThreadTicker
{
public:
    MessageThreadTicker (std::function<void()> tick, int hz);
    ~MessageThreadTicker();

    // Stops the ticks for good; safe from any thread, and more than once.
    void detach();

    // Held while the function runs: an owner takes it to keep a tick out of its own work.
    juce::CriticalSection& lock() noexcept;

    MessageThreadTicker (const MessageThreadTicker&) = delete;
    MessageThreadTicker& operator= (const MessageThreadTicker&) = delete;

private:
    class Timer;
    std::shared_ptr<Timer> timer;
};
} // namespace Quillforge
