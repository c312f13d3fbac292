#include "Quillforge/Threads/MessageThreadTicker.h"

namespace Quillforge
{
class MessageThreadTicker::Timer : public juce::Timer
{
public:
    explicit Timer (std::function<void()> f) : tick (std::move (f)) {}

    void timerCallback() override
    {
        const juce::ScopedLock sl (lock);
        if (tick)
            tick();
    }

    void detach()
    {
        const juce::ScopedLock sl (lock);
        tick = nullptr;
        stopTimer();
    }

    juce::CriticalSection lock;

private:
    std::function<void()> tick; // empty once detached; guarded by lock
};

MessageThreadTicker::MessageThreadTicker (std::function<void()> tick, int hz) : timer (std::make_shared<Timer> (std::move (tick)))
{
    timer->startTimerHz (hz);
}

MessageThreadTicker::~MessageThreadTicker()
{
    detach();
    // Off the message thread the framework may be about to call the timer (it now does nothing):
    // the message thread deletes it, after any such call.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        if (! messageManager->isThisTheMessageThread())
            juce::MessageManager::callAsync ([last = std::move (timer)] {});
}

void MessageThreadTicker::detach() { timer->detach(); }

juce::CriticalSection& MessageThreadTicker::lock() noexcept { return timer->lock; }
} // namespace Quillforge
