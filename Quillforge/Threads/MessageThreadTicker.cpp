#include "Quillforge/Threads/MessageThreadTicker.h"

#include <atomic>
#include <map>
#include <vector>

namespace Quillforge
{
namespace
{
// One framework timer per rate for every ticker of the process. Each timer wakes the framework's
// timer thread and posts to the message thread; a session with dozens of instances would pay
// that dozens of times over, for ticks that are each a few loads and stores.
class TickHub : private juce::Timer
{
public:
    explicit TickHub (int hz) : intervalHz (hz) {}
    ~TickHub() override { stopTimer(); }

    void add (std::shared_ptr<MessageThreadTicker::Entry> entry)
    {
        const juce::ScopedLock sl (lock);
        entries.push_back (std::move (entry));
        if (! isTimerRunning())
            startTimerHz (intervalHz);
    }

    void remove (const MessageThreadTicker::Entry* entry)
    {
        const juce::ScopedLock sl (lock);
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->get() == entry)
            {
                entries.erase (it);
                break;
            }
        if (entries.empty())
            stopTimer();
    }

private:
    void timerCallback() override;

    const int intervalHz;
    juce::CriticalSection lock; // guards entries; never held while a tick runs
    std::vector<std::shared_ptr<MessageThreadTicker::Entry>> entries;
    std::vector<std::shared_ptr<MessageThreadTicker::Entry>> calling; // message thread only
};

class TickHubs : private juce::DeletedAtShutdown
{
public:
    ~TickHubs() override { clearSingletonInstance(); }

    TickHub& forRate (int hz)
    {
        const juce::ScopedLock sl (lock);
        auto& hub = hubs[hz];
        if (hub == nullptr)
            hub = std::make_unique<TickHub> (hz);
        return *hub;
    }

    JUCE_DECLARE_SINGLETON (TickHubs, false)

private:
    juce::CriticalSection lock;
    std::map<int, std::unique_ptr<TickHub>> hubs;
};

JUCE_IMPLEMENT_SINGLETON (TickHubs)
} // namespace

class MessageThreadTicker::Entry : public std::enable_shared_from_this<Entry>
{
public:
    Entry (std::function<void()> f, int hz) : tick (std::move (f)), hub (TickHubs::getInstance()->forRate (hz)) {}

    void runTick()
    {
        const juce::ScopedLock sl (lock);
        if (! tick || ! running.load())
            return;
        {
            const juce::ScopedLock state (stateLock);
            startedSinceTick = false;
        }
        tick();
    }

    // Takes only the state lock, never the one held across a tick: a tick may set parameters,
    // whose listeners hold the framework's lock while they start the ticker from a host's thread.
    void setRunning (bool shouldRun)
    {
        const juce::ScopedLock sl (stateLock);
        if (shouldRun)
            startedSinceTick = true;
        setRunningLocked (shouldRun);
    }

    void pauseIfIdle (const std::function<bool()>& hasWork)
    {
        const juce::ScopedLock sl (stateLock);
        if (! startedSinceTick && ! hasWork())
            setRunningLocked (false);
    }

    void detach()
    {
        const juce::ScopedLock sl (lock);
        tick = nullptr;
        const juce::ScopedLock state (stateLock);
        detached = true;
        if (running.exchange (false))
            hub.remove (this);
    }

    bool isRunning() const noexcept { return running.load(); }

    juce::CriticalSection lock; // held while the function runs

private:
    void setRunningLocked (bool shouldRun)
    {
        if (detached || running.load() == shouldRun)
            return;
        running.store (shouldRun);
        if (shouldRun)
            hub.add (shared_from_this());
        else
            hub.remove (this);
    }

    std::function<void()> tick;      // empty once detached; guarded by lock
    juce::CriticalSection stateLock; // guards the three below and the hub's registration; never held across a tick
    bool detached = false;
    bool startedSinceTick = false; // a start arrived after the current (or last) tick began
    std::atomic<bool> running { false };
    TickHub& hub;
};

void TickHub::timerCallback()
{
    {
        const juce::ScopedLock sl (lock);
        calling.assign (entries.begin(), entries.end());
    }
    // Each entry is kept alive by this copy while it ticks, so an owner destroyed meanwhile on
    // another thread only finds its tick emptied.
    for (auto& entry : calling)
        entry->runTick();
    calling.clear();
}

MessageThreadTicker::MessageThreadTicker (std::function<void()> tick, int hz, bool startRunning)
    : entry (std::make_shared<Entry> (std::move (tick), hz))
{
    if (startRunning)
        entry->setRunning (true);
}

MessageThreadTicker::~MessageThreadTicker() { detach(); }

void MessageThreadTicker::setRunning (bool shouldRun) { entry->setRunning (shouldRun); }

bool MessageThreadTicker::isRunning() const { return entry->isRunning(); }

void MessageThreadTicker::pauseIfIdle (const std::function<bool()>& hasWork) { entry->pauseIfIdle (hasWork); }

void MessageThreadTicker::detach() { entry->detach(); }

juce::CriticalSection& MessageThreadTicker::lock() noexcept { return entry->lock; }
} // namespace Quillforge
