#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace Quillforge
{
// Whether the caller is the message thread, without the lock that the framework's own check takes,
// so listeners that the audio thread may call can ask.
bool isMessageThread() noexcept;

// Runs a function on the message thread once it is due, for an owner that a host may destroy on
// any thread and whose triggers may come from the audio thread.
//
// trigger() only raises a flag, so it never locks nor allocates; the owner's message-thread ticker
// (or message-thread code that needs the work done before it goes on) calls runIfDue(). A trigger
// on the message thread also posts the call, so it runs without waiting for the next tick.
//
// A plain juce::AsyncUpdater cannot be destroyed off the message thread: the message thread may
// already be inside its callback. Here the function runs under a lock that detach() takes, so once
// detach() returns it is not running and never runs again, and the posting object is deleted on
// the message thread, after any callback the framework had already picked.
class MessageThreadCall
{
public:
    explicit MessageThreadCall (std::function<void()> call);
    ~MessageThreadCall();

    // Any thread; lock-free and allocation-free off the message thread.
    void trigger() noexcept;

    // Message thread: runs the function now if a trigger is waiting.
    void runIfDue();

    // Any thread: a waiting trigger is forgotten.
    void cancel() noexcept;

    // Message thread: forgets a waiting trigger and says whether there was one, for an owner that
    // must do the work itself at once, under locks of its own that the call's lock may not nest in.
    bool takeIfDue() noexcept;

    // Stops the calls for good; safe from any thread, and more than once.
    void detach();

    MessageThreadCall (const MessageThreadCall&) = delete;
    MessageThreadCall& operator= (const MessageThreadCall&) = delete;

private:
    class Poster;
    std::shared_ptr<Poster> poster;
};
} // namespace Quillforge
