#include "Quillforge/Runtime/Threads/MessageThreadCall.h"

#include <atomic>

namespace Quillforge
{
bool isMessageThread() noexcept
{
    // The message thread is chosen once, before any thread that could ask here exists.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}

class MessageThreadCall::Poster : public juce::AsyncUpdater
{
public:
    explicit Poster (std::function<void()> f) : call (std::move (f)) {}

    void handleAsyncUpdate() override { runIfDue(); }

    void runIfDue()
    {
        // Nothing waiting takes no lock, so callers may ask while holding locks of their own.
        if (! due.load())
            return;
        const juce::ScopedLock sl (lock);
        if (call && due.exchange (false))
            call();
    }

    void detach()
    {
        const juce::ScopedLock sl (lock);
        call = nullptr;
        due.store (false);
        cancelPendingUpdate();
    }

    std::atomic<bool> due { false };

private:
    juce::CriticalSection lock;
    std::function<void()> call; // empty once detached; guarded by lock
};

MessageThreadCall::MessageThreadCall (std::function<void()> call) : poster (std::make_shared<Poster> (std::move (call))) {}

MessageThreadCall::~MessageThreadCall()
{
    detach();
    // Off the message thread the framework may be about to deliver a posted call (it now does
    // nothing): the message thread deletes the poster, after any such delivery.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        if (! messageManager->isThisTheMessageThread())
            juce::MessageManager::callAsync ([last = std::move (poster)] {});
}

void MessageThreadCall::trigger() noexcept
{
    poster->due.store (true);
    // Posting locks the message queue: only the message thread itself does it.
    if (isMessageThread())
        poster->triggerAsyncUpdate();
}

void MessageThreadCall::runIfDue() { poster->runIfDue(); }

void MessageThreadCall::cancel() noexcept { poster->due.store (false); }

bool MessageThreadCall::takeIfDue() noexcept { return poster->due.exchange (false); }

void MessageThreadCall::detach() { poster->detach(); }
} // namespace Quillforge
