// The message-thread call that listeners on any thread hand their work to, and that a host may
// destroy on any thread.
#include "Quillforge/Runtime/Threads/MessageThreadCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using Quillforge::MessageThreadCall;

namespace
{
void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }
} // namespace

TEST (MessageThreadCall, OffTheMessageThreadATriggerOnlyRaisesAFlagThatTheMessageThreadTakes)
{
    int calls = 0;
    MessageThreadCall call ([&] { ++calls; });

    std::thread other ([&] { call.trigger(); });
    other.join();
    pump (30); // nothing was posted: the owner's ticker takes the flag
    EXPECT_EQ (calls, 0);
    call.runIfDue();
    call.runIfDue();
    EXPECT_EQ (calls, 1);

    // On the message thread the trigger also posts the call.
    call.trigger();
    call.trigger();
    pump (30);
    EXPECT_EQ (calls, 2);

    call.trigger();
    call.cancel();
    call.runIfDue();
    call.detach();
    call.trigger();
    call.runIfDue();
    pump (30);
    EXPECT_EQ (calls, 2);
}

// A host destroys its plug-in on a worker while the message thread is inside a call: the
// destructor waits for the call to end, so the call never reaches what its owner frees next.
TEST (MessageThreadCall, DestroyedOnAWorkerWhileTheMessageThreadIsInsideTheCall)
{
    struct Owner
    {
        std::atomic<int> touched { 0 };
        std::unique_ptr<MessageThreadCall> call;
    };
    auto owner = std::make_unique<Owner>();
    juce::WaitableEvent entered;
    std::atomic<bool> callEnded { false }, destroyedBeforeTheCallEnded { false }, gone { false };
    owner->call = std::make_unique<MessageThreadCall> (
        [&, o = owner.get()]
        {
            entered.signal();
            juce::Thread::sleep (200); // ample for a destructor that does not wait to free the owner
            o->touched.fetch_add (1);
            callEnded.store (true);
        });

    std::thread worker (
        [&]
        {
            entered.wait (5000);
            owner->call.reset();
            destroyedBeforeTheCallEnded.store (! callEnded.load());
            owner.reset();
            gone.store (true);
        });

    owner->call->trigger(); // on the message thread: posted
    for (int i = 0; i < 400 && ! gone.load(); ++i)
        pump (5);
    worker.join();

    EXPECT_TRUE (gone.load());
    EXPECT_TRUE (callEnded.load());
    EXPECT_FALSE (destroyedBeforeTheCallEnded.load());
    pump (20); // the poster goes on the message thread
}
