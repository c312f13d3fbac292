/*
 * Pushes samples whose values count upwards through the block queue, so that a lost, repeated or
 * misplaced sample shows up as a wrong number on the way out. The tests cover when a block becomes
 * visible, that pushing runs equals pushing single samples, which blocks are lost when the queue
 * is full, and what a reset clears. Pushing and popping happen on one thread here, so nothing is
 * shown about concurrent use.
 */
#include "Analysis/Spectrum/SampleBlockFifo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Thudlantern::SampleBlockFifo;
constexpr int kBlock = SampleBlockFifo::kBlockSize;

// Pushes blocks * kBlock samples from wherever the fifo stands. With a partial block pending, the
// first samples complete it and an equally long partial block is left at the end.
void pushBlocks (SampleBlockFifo& fifo, int blocks, float firstValue = 0.0f)
{
    for (int n = 0; n < blocks * kBlock; ++n)
        fifo.push (firstValue + (float) n);
}

TEST (SampleBlockFifo, QueuesOnlyWholeBlocksInOrder)
{
    auto fifo = std::make_unique<SampleBlockFifo>();
    for (int n = 0; n < kBlock - 1; ++n)
        fifo->push ((float) n);

    float block[kBlock];
    EXPECT_FALSE (fifo->pop (block)) << "a partial block must not be visible";

    // This sample completes the first block. The next push continues the count at kBlock, so
    // sample n of block b must read b * kBlock + n.
    fifo->push ((float) (kBlock - 1));
    pushBlocks (*fifo, 1, (float) kBlock);
    EXPECT_EQ (fifo->queuedBlocks(), 2);

    for (int b = 0; b < 2; ++b)
    {
        ASSERT_TRUE (fifo->pop (block));
        for (int n = 0; n < kBlock; ++n)
            ASSERT_EQ (block[n], (float) (b * kBlock + n));
    }
    EXPECT_FALSE (fifo->pop (block));
}

// A run of samples queues the very blocks its samples pushed one by one would,
// whatever the run lengths and wherever they fall against the block edges.
TEST (SampleBlockFifo, RunsQueueWhatSingleSamplesQueue)
{
    struct Case
    {
        const char* name;
        std::vector<int> runs;
    };
    // The run of 2 in the across-edges case closes one block with its first sample and opens the
    // next with its second. That case adds up to 5 * kBlock + 7 samples, so a remainder is left
    // for the last check.
    const Case cases[] = { { "single samples", { 1, 1, 1 } },
                           { "exact blocks", { kBlock, kBlock } },
                           { "across edges", { kBlock - 1, 2, kBlock + 1, 3 * kBlock + 5 } },
                           { "empty runs", { 0, 10, 0, kBlock } },
                           { "one long run", { 7 * kBlock + 13 } } };

    for (const auto& c : cases)
    {
        auto byRuns = std::make_unique<SampleBlockFifo>();
        auto bySamples = std::make_unique<SampleBlockFifo>();
        std::vector<float> samples;
        for (const int length : c.runs)
        {
            // Kept as an index because push_back may move the vector's storage; the pointer is
            // formed only once the run is complete.
            const auto first = samples.size();
            for (int n = 0; n < length; ++n)
                samples.push_back ((float) samples.size());
            // The empty-runs case gets here with length 0 while samples is still empty, so push
            // must not read through the pointer then.
            byRuns->push (samples.data() + first, length);
        }
        for (const float x : samples)
            bySamples->push (x);

        // Equal counts are needed first, because the loop below ends when bySamples is empty and
        // would not notice extra blocks in byRuns.
        ASSERT_EQ (byRuns->queuedBlocks(), bySamples->queuedBlocks()) << c.name;
        float fromRuns[kBlock], fromSamples[kBlock];
        while (bySamples->pop (fromSamples))
        {
            ASSERT_TRUE (byRuns->pop (fromRuns)) << c.name;
            for (int n = 0; n < kBlock; ++n)
                ASSERT_EQ (fromRuns[n], fromSamples[n]) << c.name;
        }

        // The partial block carries on where the runs left it.
        pushBlocks (*byRuns, 1, -1.0f);
        // One block's worth of samples completes exactly one block in each fifo, made of the
        // leftover samples followed by these, so the leftovers can be compared as well.
        pushBlocks (*bySamples, 1, -1.0f);
        ASSERT_TRUE (bySamples->pop (fromSamples));
        ASSERT_TRUE (byRuns->pop (fromRuns)) << c.name;
        for (int n = 0; n < kBlock; ++n)
            ASSERT_EQ (fromRuns[n], fromSamples[n]) << c.name;
    }
}

TEST (SampleBlockFifo, DropsNewestBlocksWhenFull)
{
    auto fifo = std::make_unique<SampleBlockFifo>();
    pushBlocks (*fifo, SampleBlockFifo::kBlocks + 5);
    // At most kBlocks - 1 blocks are queued at once, so the last six of the kBlocks + 5 pushed are
    // dropped.
    EXPECT_EQ (fifo->queuedBlocks(), SampleBlockFifo::kBlocks - 1);

    float block[kBlock];
    ASSERT_TRUE (fifo->pop (block));
    EXPECT_EQ (block[0], 0.0f) << "the oldest blocks are kept";

    // Room for exactly one more block again.
    pushBlocks (*fifo, 1, -1000.0f);
    EXPECT_EQ (fifo->queuedBlocks(), SampleBlockFifo::kBlocks - 1);
}

TEST (SampleBlockFifo, ResetDiscardsQueuedAndPartialBlocks)
{
    auto fifo = std::make_unique<SampleBlockFifo>();
    pushBlocks (*fifo, 3);
    for (int n = 0; n < 10; ++n)
        fifo->push (99.0f);

    fifo->reset();
    EXPECT_EQ (fifo->queuedBlocks(), 0);

    // This must fill a block from its first position; ten leftover samples would put 99 at the
    // front instead of 5.
    pushBlocks (*fifo, 1, 5.0f);
    float block[kBlock];
    ASSERT_TRUE (fifo->pop (block));
    EXPECT_EQ (block[0], 5.0f) << "the partial block before reset must not leak into the next one";
}
} // namespace
