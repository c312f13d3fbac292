#include "Analysis/Spectrum/TripleBuffer.h"
#include "Editor/ReaderClaim.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Thudlantern::TripleBuffer;

struct Stamp
{
    int value;
    bool valid;
};

void publishValue (TripleBuffer<Stamp>& buffer, int value)
{
    buffer.writeSlot() = { value, true };
    buffer.publish();
}

TEST (TripleBuffer, StartsWithInvalidZeroedSlots)
{
    TripleBuffer<Stamp> buffer;
    EXPECT_FALSE (buffer.hasFresh());
    const auto& read = buffer.acquire();
    EXPECT_FALSE (read.valid);
    EXPECT_EQ (read.value, 0);
}

TEST (TripleBuffer, ReaderSeesNewestAndKeepsItUntilSomethingNewArrives)
{
    TripleBuffer<Stamp> buffer;
    publishValue (buffer, 1);
    EXPECT_TRUE (buffer.hasFresh());
    EXPECT_EQ (buffer.acquire().value, 1);
    EXPECT_FALSE (buffer.hasFresh());
    EXPECT_EQ (buffer.acquire().value, 1);

    publishValue (buffer, 2);
    publishValue (buffer, 3); // 2 is overwritten before the reader takes it
    EXPECT_EQ (buffer.acquire().value, 3);
    EXPECT_EQ (buffer.acquire().value, 3);
}

TEST (TripleBuffer, WriterNeverWritesIntoTheSlotTheReaderHolds)
{
    TripleBuffer<Stamp> buffer;
    publishValue (buffer, 1);
    const Stamp& held = buffer.acquire();

    for (int i = 2; i < 10; ++i)
    {
        publishValue (buffer, i);
        EXPECT_EQ (held.value, 1) << "after publishing " << i;
    }

    EXPECT_EQ (buffer.acquire().value, 9);
}

// A record large enough that a torn copy would show mixed values.
struct Wide
{
    std::array<int, 512> values;
    bool valid;
};

TEST (TripleBuffer, TwoThreadsNeverSeeTornOrOlderFrames)
{
    auto buffer = std::make_unique<TripleBuffer<Wide>>();
    constexpr int kFrames = 200000;
    std::atomic<bool> writerDone { false };
    std::atomic<bool> readerSawAFrame { false };

    std::thread writer ([&]
    {
        for (int n = 1; n <= kFrames; ++n)
        {
            // Halfway, wait for the reader: on a busy machine the writer could otherwise finish
            // before the reader runs at all, and the two would never overlap.
            if (n == kFrames / 2)
                while (! readerSawAFrame.load())
                    std::this_thread::yield();
            auto& slot = buffer->writeSlot();
            slot.values.fill (n);
            slot.valid = true;
            buffer->publish();
        }
        writerDone = true;
    });

    int last = 0, distinct = 0;
    bool torn = false, backwards = false;
    while (! writerDone.load() || buffer->hasFresh())
    {
        const auto& frame = buffer->acquire();
        if (! frame.valid)
            continue;
        readerSawAFrame = true;

        const int first = frame.values[0];
        for (int v : frame.values)
            torn |= v != first;

        backwards |= first < last;
        distinct += first != last ? 1 : 0;
        last = first;
    }
    writer.join();

    EXPECT_FALSE (torn);
    EXPECT_FALSE (backwards);
    EXPECT_EQ (buffer->acquire().values[0], kFrames) << "the last publish must reach the reader";
    EXPECT_GT (distinct, 1);
}
} // namespace

// A display claims the reader side of each buffer it reads. The claim belongs to the buffer: any
// number of buffers have their reader at once, a second claim of one buffer is refused until the
// first is given back, and nothing is shared between buffers.
TEST (TripleBuffer, EachBufferKeepsItsOwnReaderClaim)
{
    std::vector<std::unique_ptr<TripleBuffer<Stamp>>> buffers;
    std::vector<std::unique_ptr<Thudlantern::ReaderClaim>> claims;
    for (int i = 0; i < 600; ++i)
    {
        buffers.push_back (std::make_unique<TripleBuffer<Stamp>>());
        claims.push_back (std::make_unique<Thudlantern::ReaderClaim> (buffers.back().get()));
        ASSERT_TRUE (claims.back()->isHeld()) << "buffer " << i;
    }

    {
        Thudlantern::ReaderClaim second (buffers[7].get());
        EXPECT_FALSE (second.isHeld());
    }
    claims[7].reset();
    Thudlantern::ReaderClaim after (buffers[7].get());
    EXPECT_TRUE (after.isHeld());
}
