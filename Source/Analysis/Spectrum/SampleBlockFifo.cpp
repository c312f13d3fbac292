/*
 * Gathers samples into a private block and passes full blocks through a ring indexed by two
 * atomics, each advanced by one side during streaming. Equal indices mean empty, so one slot stays
 * unused and at most 2047 blocks can wait.
 */
#include "Analysis/Spectrum/SampleBlockFifo.h"

#include <algorithm>

namespace Thudlantern
{
SampleBlockFifo::SampleBlockFifo()
    : storage (new float[(size_t) kBlocks * kBlockSize]())
{
}

void SampleBlockFifo::queueBlock() noexcept
{
    // Cleared before the full check, so a dropped block also makes room for the next samples.
    blockFill = 0;
    const auto write = writeIndex.load (std::memory_order_relaxed);
    const auto next = (write + 1) & kIndexMask;

    if (next == readIndex.load (std::memory_order_acquire))
        return; // full: the block is dropped

    std::copy (block, block + kBlockSize, storage.get() + write * kBlockSize);
    // Published only after the copy; the acquire load in pop() then guarantees the consumer sees
    // the samples.
    writeIndex.store (next, std::memory_order_release);
}

void SampleBlockFifo::push (const float* samples, int count) noexcept
{
    while (count > 0)
    {
        const int taken = std::min (count, kBlockSize - blockFill);
        std::copy (samples, samples + taken, block + blockFill);
        blockFill += taken;
        samples += taken;
        count -= taken;

        if (blockFill == kBlockSize)
            queueBlock();
    }
}

bool SampleBlockFifo::pop (float* dest) noexcept
{
    const auto read = readIndex.load (std::memory_order_relaxed);
    if (read == writeIndex.load (std::memory_order_acquire))
        return false;

    const float* source = storage.get() + read * kBlockSize;
    std::copy (source, source + kBlockSize, dest);
    // Releasing the slot after copying keeps the producer from overwriting it mid-read.
    readIndex.store ((read + 1) & kIndexMask, std::memory_order_release);
    return true;
}

int SampleBlockFifo::queuedBlocks() const noexcept
{
    const auto write = writeIndex.load (std::memory_order_acquire);
    const auto read = readIndex.load (std::memory_order_acquire);
    // The mask handles wrap-around: write 3 and read 2046 give 5 blocks.
    return (int) ((write - read) & kIndexMask);
}

void SampleBlockFifo::reset() noexcept
{
    blockFill = 0;
    readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
}
} // namespace Thudlantern
