#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace Quillforge
{
// Calls a function on the message thread at a steady rate, for an owner that a host may destroy
// on any thread. A plain juce::Timer cannot be: the message thread may already have picked it
// for a callback. The tick runs under `lock()`, so once `detach()` returns the function is not
// running and never runs again.
//
// Every ticker of one rate in the process is called from one framework timer, so forty instances
// wake the message thread as often as one. A ticker that has nothing to tick for is paused rather
// than left polling: an idle plug-in in a large session should cost its host nothing.
//
// Lifetime: the timer of a rate is a SharedService (a hub) that each ticker of that rate holds
// from its construction to its own end, so the hub outlives every ticker; the first ticker of a
// rate creates it and the last one lets it go. A tick in progress keeps the ticker's entry (not the
// owner) alive until it returns.
class MessageThreadTicker
{
public:
    MessageThreadTicker (std::function<void()> tick, int hz, bool startRunning = true);
    ~MessageThreadTicker();

    // Starts or pauses the ticks; any thread except a real-time one (the framework's timer list
    // takes a lock). Does nothing once detached. A start also counts as a wake-up for
    // pauseIfIdle(), so work handed over just before it is never left without a tick.
    void setRunning (bool shouldRun);
    bool isRunning() const;

    // From the tick: pauses unless `hasWork` says otherwise or someone started the ticker since
    // this tick began. "Is there work? then stop" is one decision under the ticker's own lock, so a
    // thread that raises its flag and then calls setRunning (true) either makes `hasWork` true in
    // here or starts the ticker again after the pause: its wake-up is never lost.
    void pauseIfIdle (const std::function<bool()>& hasWork);

    // Stops the ticks for good; safe from any thread, and more than once.
    void detach();

    // Held while the function runs: an owner takes it to keep a tick out of its own work.
    juce::CriticalSection& lock() noexcept;

    MessageThreadTicker (const MessageThreadTicker&) = delete;
    MessageThreadTicker& operator= (const MessageThreadTicker&) = delete;

    class Entry; // what the process-wide timer of its rate calls

private:
    std::shared_ptr<Entry> entry;
};
} // namespace Quillforge
