#pragma once

#include "Quillforge/Runtime/Threads/WorkQueue.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace Thudlantern::Testing
{
// Keeps the one job thread that every instance in the process shares busy, as another instance's
// long job would (a pitch track at a high rate, a count waiting for its file lock), until
// release() or the end of the scope.
class BusyJobThread
{
public:
    BusyJobThread()
    {
        queue.post (
            [this]
            {
                started.signal();
                over.wait (10000);
                ended.store (true);
            });
        started.wait (5000);
    }

    ~BusyJobThread() { release(); }

    void release() { over.signal(); }

    // False once the job has ended: after release(), or on its own after ten seconds, which is how
    // a caller that waited for it shows.
    bool isHolding() const noexcept { return ! ended.load(); }

private:
    juce::WaitableEvent started, over; // before the queue, whose destruction waits for the job
    std::atomic<bool> ended { false };
    Quillforge::WorkQueue queue;
    JUCE_DECLARE_NON_COPYABLE (BusyJobThread)
};
} // namespace Thudlantern::Testing
