/*
 * Runs the jobs of every queue in the process on one low-priority thread, in the order posted.
 * Each job carries the address of the queue that posted it, or null for detached work, so a cancel
 * can pick one owner's jobs out of the shared deque and wait only if the running job matches too.
 * One mutex guards the deque and the record of the running job; it is released while a job runs,
 * so posting never waits for a job to end.
 */
#include "Quillforge/Runtime/Threads/WorkQueue.h"

#include "Quillforge/Runtime/Threads/SharedService.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace Quillforge
{
class WorkQueue::Worker : private juce::Thread
{
public:
    Worker() : juce::Thread (kWorkerThreadName) {}

    ~Worker() override
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            exiting = true;
        }
        waiting.notify_all();
        // No time limit: run() returns only once the deque is empty, and a finite limit would make
        // the framework kill the thread in the middle of a job.
        stopThread (-1);
    }

    void post (const WorkQueue* owner, int kind, std::function<void()> work)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            jobs.push_back ({ owner, kind, std::move (work) });
            if (! started)
            {
                started = true;
                startThread (juce::Thread::Priority::low);
            }
        }
        waiting.notify_one();
    }

    template <typename Selects> void cancel (const WorkQueue* owner, Selects&& selects)
    {
        // Declared before the guard, so it is destroyed after the guard has unlocked.
        std::deque<Job> dropped; // destroyed outside the lock: their captures may be large
        std::unique_lock<std::mutex> guard (mutex);
        for (auto it = jobs.begin(); it != jobs.end();)
        {
            if (it->owner == owner && selects (it->kind))
            {
                dropped.push_back (std::move (*it));
                it = jobs.erase (it);
            }
            else
                ++it;
        }
        // Waiting releases the mutex, which the worker needs to clear runningOwner. Detached work
        // runs with a null owner, so it never holds up a cancel.
        finished.wait (guard, [&] { return ! (runningOwner == owner && selects (runningKind)); });
    }

private:
    struct Job
    {
        const WorkQueue* owner;
        int kind;
        std::function<void()> work;
    };

    void run() override
    {
        std::unique_lock<std::mutex> guard (mutex);
        for (;;)
        {
            waiting.wait (guard, [this] { return exiting || ! jobs.empty(); });
            // Every queue has dropped its own jobs before the last one lets go of the thread, so
            // what is left when it exits is detached work, which is due all the same.
            if (jobs.empty())
                return;

            auto job = std::move (jobs.front());
            jobs.pop_front();
            runningOwner = job.owner;
            runningKind = job.kind;

            guard.unlock();
            job.work();
            job.work = nullptr; // the captures go before the owner may
            guard.lock();

            // Cleared only after the captures are gone, so a cancel that waited for this job
            // returns with nothing of it left.
            runningOwner = nullptr;
            finished.notify_all();
        }
    }

    std::mutex mutex; // guards everything below
    std::condition_variable waiting, finished;
    std::deque<Job> jobs;
    const WorkQueue* runningOwner = nullptr;
    int runningKind = 0;
    bool started = false, exiting = false;
};

WorkQueue::WorkQueue() : worker (SharedService<Worker>::acquire ([] { return std::make_shared<Worker>(); })) {}

WorkQueue::~WorkQueue() { cancelAll(); }

void WorkQueue::post (std::function<void()> job, int kind) { worker->post (this, kind, std::move (job)); }

void WorkQueue::postDetached (std::function<void()> job) { worker->post (nullptr, 0, std::move (job)); }

void WorkQueue::cancel (int kind)
{
    worker->cancel (this, [kind] (int jobKind) { return jobKind == kind; });
}

void WorkQueue::cancelAll()
{
    worker->cancel (this, [] (int) { return true; });
}

bool WorkQueue::waitUntilDone (int timeoutMs)
{
    // Shared with the job, which may signal it long after a timeout has ended this call.
    auto caughtUp = std::make_shared<juce::WaitableEvent>();
    post ([caughtUp] { caughtUp->signal(); });
    return caughtUp->wait (timeoutMs);
}
} // namespace Quillforge
