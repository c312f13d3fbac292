#include "Quillforge/Threads/MessageThreadTicker.h"

namespace Quillforge
{
class MessageThreadTicker::Timer : public juce::Timer
{
public:
    Timer (std::function<void()> f, int hz) : tick (std::move (f)), intervalHz (hz) {}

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

    void setRunning (bool shouldRun)
    {
        const juce::ScopedLock sl (lock);
        if (! tick)
            return;
        if (! shouldRun)
            stopTimer();
        else if (! isTimerRunning())
            startTimerHz (intervalHz);
    }

    juce::CriticalSection lock;

private:
    std::function<void()> tick; // empty once detached; guarded by lock
    const int intervalHz;
};

MessageThreadTicker::MessageThreadTicker (std::function<void()> tick, int hz, bool startRunning)
    : timer (std::make_shared<Timer> (std::move (tick), hz))
{
    if (startRunning)
        timer->setRunning (true);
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

void MessageThreadTicker::setRunning (bool shouldRun) { timer->setRunning (shouldRun); }

bool MessageThreadTicker::isRunning() const { return timer->isTimerRunning(); }

juce::CriticalSection& MessageThreadTicker::lock() noexcept { return timer->lock; }
} // namespace Quillforge
