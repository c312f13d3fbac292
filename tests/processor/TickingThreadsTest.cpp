// What the processor's message-thread ticker and the calibrator's pace must follow, when a host
// prepares and releases on a thread of its own while the message thread ticks and displays open
// and close. Hosts that deactivate and reactivate off the message thread do this routinely; a lost
// wake-up leaves the knob follow-ups or the detection's countdown stopped until a window opens.
#include "Processor/ThudlanternProcessor.h"
#include "Quillforge/Runtime/Threads/MessageThreadTicker.h"
#include "support/ProcessorHarness.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

using namespace Thudlantern::Testing;
using Pace = Thudlantern::RootCalibrator::TickPace;

namespace
{
// Two threads meet here once per round; spins rather than sleeps, so the rounds start together.
class Rendezvous
{
public:
    void arrive()
    {
        const int round = generation.load();
        if (arrived.fetch_add (1) == 1)
        {
            arrived.store (0);
            generation.fetch_add (1);
            return;
        }
        while (generation.load() == round)
            std::this_thread::yield();
    }

private:
    std::atomic<int> arrived { 0 }, generation { 0 };
};

// A short, varied delay, so that over many rounds the two threads meet at every point of each
// other's calls.
void spin (std::minstd_rand& random)
{
    const int iterations = (int) (random() % 1500);
    for (volatile int i = 0; i < iterations; i = i + 1)
    {
    }
}

const char* paceName (Pace pace) { return pace == Pace::full ? "full" : pace == Pace::slow ? "slow" : "paused"; }
} // namespace

TEST (TickingAcrossThreads, PrepareAndReleaseOnAHostThreadNeverLoseTheTickerOrThePace)
{
    ThudlanternProcessor processor;
    constexpr int kRounds = 4000;
    Rendezvous start, finish;

    std::thread host (
        [&]
        {
            std::minstd_rand random (7);
            for (int round = 0; round < kRounds; ++round)
            {
                start.arrive();
                spin (random);
                if (round % 2 == 0)
                    processor.prepareToPlay (48000.0, 256);
                else
                    processor.releaseResources();
                finish.arrive();
                finish.arrive(); // the message thread checks in between
            }
        });

    std::minstd_rand random (11);
    int displays = 0;
    int wrongTicker = 0, wrongPace = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        start.arrive();
        spin (random);
        switch (random() % 4)
        {
            case 0:
            case 1: processor.runMessageThreadWork(); break; // what a tick does
            case 2:
                if (displays == 0)
                {
                    processor.displayOpened();
                    ++displays;
                }
                else
                {
                    processor.displayClosed();
                    --displays;
                }
                break;
            default: Thudlantern::Testing::dispatchMessagesFor (1); break; // a real tick may come
        }
        finish.arrive();

        const bool prepared = round % 2 == 0;
        const auto expectedPace = prepared ? Pace::full : displays > 0 ? Pace::slow : Pace::paused;
        const auto pace = processor.getRootCalibrator().tickPace();
        // A released instance may still tick once to pick up what the last blocks flagged; a
        // prepared one must tick.
        if (prepared && ! processor.isTicking())
            ++wrongTicker;
        if (pace != expectedPace && ++wrongPace <= 3)
            ADD_FAILURE() << "round " << round << ": the calibrator ticks at " << paceName (pace) << " pace, expected "
                          << paceName (expectedPace);
        finish.arrive();
    }
    host.join();
    EXPECT_EQ (wrongTicker, 0) << "rounds that left a prepared instance without its ticker";
    EXPECT_EQ (wrongPace, 0) << "rounds that left the calibrator at the wrong pace";

    // Released at the end: the ticker ends itself after its last tick, and the pace follows the
    // displays alone.
    if (displays > 0)
        processor.displayClosed();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! processor.isTicking(); }));
    EXPECT_EQ (processor.getRootCalibrator().tickPace(), Pace::paused);
}

// The framework timer that serves a rate goes with the last ticker of that rate, and hosts end
// their plug-ins on threads of their own. The framework may have picked that timer for a callback
// just as its last ticker goes, so the timer must never be freed under that callback: here a lone
// ticker at a rate of its own is ended on a host thread, round after round, while it ticks.
TEST (TickingAcrossThreads, TheLastTickerOfARateEndsOnAHostThreadWhileItsTimerFires)
{
    // Many rounds: the hub's last holder must go on the host's thread just as the framework has
    // picked the hub's timer for a callback, a window of a few instructions.
    constexpr int kRounds = 1000;
    constexpr int kRateOfItsOwn = 1000; // no ticker of the product ticks this fast
    std::atomic<int> ticks { 0 }, roundsTicked { 0 };
    std::atomic<bool> finished { false };

    std::thread host (
        [&]
        {
            std::minstd_rand random (7);
            for (int round = 0; round < kRounds; ++round)
            {
                const int before = ticks.load();
                auto ticker = std::make_unique<Quillforge::MessageThreadTicker> ([&ticks] { ticks.fetch_add (1); }, kRateOfItsOwn);
                for (int waited = 0; ticks.load() == before && waited < 1000; ++waited)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                if (ticks.load() != before)
                    roundsTicked.fetch_add (1);
                spin (random);
                ticker.reset();
            }
            finished.store (true);
        });

    for (int waited = 0; waited < 20000 && ! finished.load(); waited += 5)
        pumpMessages (5);
    host.join();
    pumpMessages(); // the timers let go on the host's thread are freed here

    EXPECT_TRUE (finished.load());
    EXPECT_EQ (roundsTicked.load(), kRounds) << "a ticker of a rate whose timer had just gone never ticked";
}
