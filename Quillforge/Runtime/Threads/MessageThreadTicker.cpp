#include "Quillforge/Runtime/Threads/MessageThreadTicker.h"

#include "Quillforge/Runtime/Threads/SharedService.h"

#include <atomic>
#include <vector>

namespace Quillforge
{
namespace
{
// One framework timer per rate for every ticker of the process. Each timer wakes the framework's
// timer thread and posts to the message thread; a session with dozens of instances would pay
// that dozens of times over, for ticks that are each a few loads and stores.
//
// Lifetime: a SharedService keyed by rate. Each ticker's entry holds the hub of its rate, so the
// hub outlives every ticker that may register with it, and goes with the last one. Its timer is
// stopped by then (no entry is left to run), but the framework may already have picked it for a
// callback on the message thread, and the last entry may even be let go from inside that callback,
// as it ends. So the hub is deleted later, from the message queue, whatever thread let it go.
class TickHub : private juce::Timer
{
public:
    explicit TickHub (int hz) : intervalHz (hz) {}
    ~TickHub() override { stopTimer(); }

    static std::shared_ptr<TickHub> forRate (int hz)
    {
        return SharedService<TickHub>::acquire (hz, [hz] { return std::shared_ptr<TickHub> (new TickHub (hz), deleteOnMessageThread); });
    }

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
    static void deleteOnMessageThread (TickHub* hub)
    {
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        {
            delete hub;
            return;
        }
        // Deleted once called, or with the message queue if that goes first: either way on a
        // thread that no callback of this timer can be running on, and never while one is. The
        // message owns the hub through a pointer of its own: a second shared_ptr to the hub would
        // need the hub to know its owner, written here while a callback may be reading it.
        auto owned = std::make_shared<std::unique_ptr<TickHub>> (hub);
        juce::MessageManager::callAsync ([owned] {});
    }

    void timerCallback() override;

    const int intervalHz;
    juce::CriticalSection lock; // guards entries; never held while a tick runs
    std::vector<std::shared_ptr<MessageThreadTicker::Entry>> entries;
    std::vector<std::shared_ptr<MessageThreadTicker::Entry>> calling; // message thread only
};
} // namespace

class MessageThreadTicker::Entry : public std::enable_shared_from_this<Entry>
{
public:
    Entry (std::function<void()> f, int hz) : tick (std::move (f)), hub (TickHub::forRate (hz)) {}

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
            hub->remove (this);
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
            hub->add (shared_from_this());
        else
            hub->remove (this);
    }

    std::function<void()> tick;      // empty once detached; guarded by lock
    juce::CriticalSection stateLock; // guards the three below and the hub's registration; never held across a tick
    bool detached = false;
    bool startedSinceTick = false; // a start arrived after the current (or last) tick began
    std::atomic<bool> running { false };
    const std::shared_ptr<TickHub> hub; // keeps the hub while this entry may register with it
};

void TickHub::timerCallback()
{
    // An entry let go in here may be the hub's last holder; the hub's deletion then waits in the
    // message queue behind this callback.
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
