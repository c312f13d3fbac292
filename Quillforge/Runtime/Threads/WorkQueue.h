#pragma once

#include <functional>
#include <memory>

namespace Quillforge
{
// Name of the one background thread that runs every WorkQueue's jobs in a process, as debuggers
// and `top -H` show it (Linux keeps 15 characters).
inline constexpr const char* kWorkerThreadName = "Quillforge jobs";

// Background jobs of one owner, run in the order posted. Every queue in the process shares a
// single thread: a session with many instances pays for one thread, not one per instance.
//
// Lifetime: the thread is a SharedService. The first queue made creates it, every queue holds it,
// and it goes with the last queue. It starts with the first job posted and sleeps without a timeout
// while no job is waiting. The last queue's destruction waits for the detached jobs still waiting
// (no queue owns them) because the library may be unloaded right after. Every other wait here is
// for this queue's own jobs only, so a save, a prepare or a destruction never waits behind another
// instance's job.
//
// Jobs of different owners share the thread's time, so a job must not wait long (a file lock of a
// second or two is the most any job here may wait for) and must never wait for the message thread.
class WorkQueue
{
public:
    WorkQueue();
    // Drops this queue's waiting jobs and waits for one of them that is running; any thread.
    ~WorkQueue();

    // Any thread but a real-time one (it locks and allocates). `kind` lets cancel() pick jobs.
    void post (std::function<void()> job, int kind = 0);

    // A job that belongs to no queue and so outlives this one: no cancel drops it, and the thread
    // runs it even after the last queue has gone (that queue's destruction waits for it). For work
    // that is due whatever becomes of its owner, such as a count that must reach its file. It must
    // not touch the owner.
    void postDetached (std::function<void()> job);

    // Drops this queue's waiting jobs of `kind` and waits for one that is running. Never from a
    // job of this queue.
    void cancel (int kind);
    void cancelAll();

    // Waits until every job this queue posted before the call has finished; false on timeout. The
    // thread runs every queue's jobs in turn, so this waits behind other owners' jobs too: for tests
    // and tools, never for a save, a prepare or a destruction.
    bool waitUntilDone (int timeoutMs);

    WorkQueue (const WorkQueue&) = delete;
    WorkQueue& operator= (const WorkQueue&) = delete;

private:
    class Worker;
    std::shared_ptr<Worker> worker;
};
} // namespace Quillforge
