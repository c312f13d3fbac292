/*
 * These tests feed a ring of samples with consecutive whole numbers, so a sample's value is also
 * its place in the stream and a lost, repeated or reordered sample shows up as a wrong number.
 * Most push on one thread, drain the ring with readAll and compare the result with a ramp. The
 * last one keeps a producer thread running during the reads and therefore checks each chunk by
 * itself.
 */
#include "Analysis/Spectrum/SampleHistory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using Thudlantern::SampleHistory;

void pushRamp (SampleHistory& history, int from, int count)
{
    for (int n = from; n < from + count; ++n)
        history.push ((float) n);
}

std::vector<float> readAll (SampleHistory& history)
{
    // Only the first `got` entries of the chunk are new; the rest may be left from an earlier
    // read. The loop ends at the first empty read, so nothing may be pushing meanwhile.
    std::vector<float> out, chunk (100);
    for (int got; (got = history.read (chunk.data(), (int) chunk.size())) > 0;)
        out.insert (out.end(), chunk.begin(), chunk.begin() + got);
    return out;
}

std::vector<float> ramp (int from, int count)
{
    std::vector<float> out;
    for (int n = from; n < from + count; ++n)
        out.push_back ((float) n);
    return out;
}

TEST (SampleHistory, ReadsWhatWasPushedInOrderAcrossTheWrap)
{
    SampleHistory history;
    history.prepare (1000); // 1024 slots
    ASSERT_EQ (history.capacity(), 1024);

    // Five rounds of 400 send 2000 samples through 1024 slots, so the data has to wrap. Draining
    // each round keeps the backlog below half the ring, so nothing may be skipped.
    for (int round = 0; round < 5; ++round)
    {
        const float block[] { (float) (round * 400), (float) (round * 400 + 1) };
        history.push (block, 2);
        pushRamp (history, round * 400 + 2, 398);
        EXPECT_EQ (readAll (history), ramp (round * 400, 400)) << "round " << round;
    }
    EXPECT_TRUE (readAll (history).empty());
}

TEST (SampleHistory, AConsumerThatFellBehindResumesWithTheNewestHalf)
{
    struct Case
    {
        const char* what;
        int pushed;
        int keepNewest; // < 0: no keepOnlyNewest before reading
        std::vector<float> expected;
    };
    // Half of the 1024 slots is 512, so after 5000 pushes reading resumes at 4488. Asking to keep
    // 900 is cut to the same 512.
    const Case cases[] {
        { "less than half the ring behind: everything", 300, -1, ramp (0, 300) },
        { "lapped several times: the newest half", 5000, -1, ramp (5000 - 512, 512) },
        { "keep the newest 100", 800, 100, ramp (700, 100) },
        { "keep more than was pushed", 50, 200, ramp (0, 50) },
        { "keep more than half the ring", 3000, 900, ramp (3000 - 512, 512) },
        { "keep none", 400, 0, {} },
    };
    for (const auto& c : cases)
    {
        SampleHistory history;
        history.prepare (1024);
        pushRamp (history, 0, c.pushed);
        if (c.keepNewest >= 0)
            history.keepOnlyNewest (c.keepNewest);
        EXPECT_EQ (readAll (history), c.expected) << c.what;
    }
}

TEST (SampleHistory, PushBeforePrepareAndPrepareForgetEverything)
{
    SampleHistory history;
    pushRamp (history, 0, 10); // the audio thread may run before the first prepare: nothing happens
    float out[4];
    EXPECT_EQ (history.read (out, 4), 0);

    history.prepare (64);
    pushRamp (history, 0, 10);
    history.prepare (64);
    EXPECT_EQ (history.read (out, 4), 0) << "a new prepare starts empty";
}

TEST (SampleHistory, AConcurrentConsumerOnlyEverSeesRunsOfTheProducersSequence)
{
    // The producer writes 0, 1, 2, ... and never waits; the consumer may skip samples it was too
    // slow for, but everything it returns must be in order and exactly as written.
    SampleHistory history;
    history.prepare (256);
    constexpr int kTotal = 2'000'000;
    std::atomic<bool> done { false };
    std::thread producer (
        [&]
        {
            float block[32];
            for (int n = 0; n < kTotal; n += 32)
            {
                // Floats hold whole numbers exactly up to 2^24, and the count stops at 2,000,000,
                // so the +1 comparison below is exact.
                for (int i = 0; i < 32; ++i)
                    block[i] = (float) ((n + i) % (1 << 24));
                history.push (block, 32);
            }
            done = true;
        });

    float chunk[64];
    float last = -1.0f;
    long long seen = 0, faults = 0;
    // The second condition forces at least one successful read even if the producer finishes
    // first.
    while (! done || seen == 0)
    {
        const int got = history.read (chunk, 64);
        for (int i = 0; i < got; ++i)
        {
            if (i > 0 && chunk[i] != chunk[i - 1] + 1.0f)
                ++faults;
            // Between chunks a gap is allowed but no step back: after 63, 500 is fine and 63 is a
            // fault. Starting `last` at -1 admits sample 0.
            if (i == 0 && chunk[0] <= last)
                ++faults;
        }
        if (got > 0)
            last = chunk[got - 1];
        seen += got;
    }
    producer.join();
    EXPECT_EQ (faults, 0);
    EXPECT_GT (seen, 0);
}
} // namespace
