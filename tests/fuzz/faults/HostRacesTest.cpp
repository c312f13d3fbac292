// Races the host fuzzer found, each cut down to the two calls that meet. Hosts load states on
// threads of their own while the window's knobs move; these must never deadlock, and the thread
// sanitizer must see no lock order that could.
#include "Processor/ParameterIds.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;

namespace
{
// Ends the program, as a failure, if the scope is not left in time: a deadlocked test would
// otherwise hold up the whole run until its timeout.
class DeadlockWatch
{
public:
    explicit DeadlockWatch (const char* what, int seconds = 60)
    {
        thread = std::thread (
            [this, what, seconds]
            {
                std::unique_lock<std::mutex> guard (lock);
                if (! wake.wait_for (guard, std::chrono::seconds (seconds), [this] { return left; }))
                {
                    std::fprintf (stderr, "deadlock: %s did not finish in %d s\n", what, seconds);
                    std::_Exit (1);
                }
            });
    }

    ~DeadlockWatch()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            left = true;
        }
        wake.notify_all();
        thread.join();
    }

private:
    std::mutex lock;
    std::condition_variable wake;
    bool left = false;
    std::thread thread;
};
} // namespace

// Max mode watches the ends of gestures on depth, width and slope, which the framework announces
// under that parameter's listener lock, and writes its properties to the tree under the state's
// lock. A load on a host's thread holds the state's lock while the framework tells each
// parameter's listeners of its new value. So the window's max button, or a drag of all three
// knobs to their maxima and back, meets a host's load in a deadlock.
TEST (HostRaces, AHostLoadMeetsTheEndOfAGestureThatTurnsMaxModeOnOrOff)
{
    struct Case
    {
        const char* what;
        std::function<void (ThudlanternProcessor&)> act; // on the message thread
    };
    const Case cases[] = {
        { "the max button", [] (ThudlanternProcessor& p) { p.toggleMax(); } },
        { "the three knobs dragged to their maxima and back",
          [] (ThudlanternProcessor& p)
          {
              turnWithGesture (p, id::depth, 40.0f);
              turnWithGesture (p, id::width, 8.0f);
              turnWithGesture (p, id::slope, 100.0f); // all three at their maxima: max mode on
              turnWithGesture (p, id::depth, 20.0f);  // and off again
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ThudlanternProcessor processor (&juce::Time::getMillisecondCounter, juce::File());
        juce::MemoryBlock chunk;
        {
            ThudlanternProcessor source (&juce::Time::getMillisecondCounter, juce::File());
            setPlain (source, id::depth, 12.0f);
            setPlain (source, id::width, 2.0f);
            setPlain (source, id::slope, 30.0f);
            chunk = chunkOf (source);
        }

        const DeadlockWatch watch (c.what);
        std::atomic<bool> finished { false };
        std::thread host (
            [&]
            {
                while (! finished.load())
                    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            });
        for (int round = 0; round < 2000; ++round)
        {
            c.act (processor);
            if (round % 100 == 0)
                pumpMessages (1);
        }
        finished.store (true);
        host.join();
        pumpMessages();
    }
}

// Undo, redo, a slot switch and a slot copy record a finished gesture first, before the state's
// locks, and then once more inside the contents lock, in case a gesture ended meanwhile: a host's
// controller can end one on its thread at any moment. The history's own call lock is then taken
// inside the contents lock, where the message thread's recording otherwise takes it outside. Only
// the thread sanitizer sees this (it reports the inverted order); no value shows it.
TEST (HostRaces, HistoryAndSlotStepsWhileAHostEndsGesturesTakeTheHistoryAndStateLocksInOneOrder)
{
    struct Case
    {
        const char* what;
        std::function<void (ThudlanternProcessor&)> step; // on the message thread
    };
    const Case cases[] = {
        { "undo", [] (ThudlanternProcessor& p) { p.undo(); } },
        { "redo", [] (ThudlanternProcessor& p) { p.redo(); } },
        { "a slot switch", [] (ThudlanternProcessor& p) { p.switchSlot(); } },
        { "a slot copy", [] (ThudlanternProcessor& p) { p.copySlotToOther(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ThudlanternProcessor processor (&juce::Time::getMillisecondCounter, juce::File());
        std::atomic<bool> finished { false };
        std::thread host (
            [&]
            {
                for (int round = 0; ! finished.load(); ++round)
                    turnWithGesture (processor, id::width, 1.0f + (float) (round % 7));
            });
        for (int round = 0; round < 1000; ++round)
        {
            turnWithGesture (processor, id::depth, 1.0f + (float) (round % 5));
            c.step (processor);
        }
        finished.store (true);
        host.join();
        pumpMessages();
    }
}

// The framework's parameter tree flushes the parameters into its state on a timer of its own, on
// the message thread, and its destruction does not wait for a callback the framework has already
// picked. A host destroys the plug-in on its own thread while the message thread dispatches, just
// after an edit that keeps that timer at its quickest: the tree must not be freed under the call.
// The window is a few microseconds of a callback that overlaps the tree's destruction, so a round
// seldom meets it (the host fuzzer did, with a core dump in the tree's flush); the rounds run it
// under the sanitizers again and again.
TEST (HostRaces, DestroyedOnAHostThreadWhileTheParameterTreeFlushesOnTheMessageThread)
{
    const DeadlockWatch watch ("destroying while the tree flushes");
    for (int round = 0; round < 200; ++round)
    {
        auto processor = std::make_unique<ThudlanternProcessor>();
        for (int edit = 0; edit < 3; ++edit)
        {
            setPlain (*processor, id::depth, (float) ((round + edit) % 40));
            pumpMessages (7); // the tree's timer fires every 20 ms while values keep moving
        }
        std::atomic<bool> gone { false };
        std::thread host (
            [&]
            {
                // Let the message thread get into its dispatch loop first.
                std::this_thread::sleep_for (std::chrono::microseconds ((round * 37) % 20000));
                processor.reset();
                gone.store (true);
            });
        while (! gone.load())
            pumpMessages (1);
        host.join();
    }
    pumpMessages();
}
