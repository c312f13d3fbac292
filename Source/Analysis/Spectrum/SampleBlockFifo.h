#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace Thudlantern
{
// Single-producer, single-consumer queue of 64-sample blocks from the audio
// thread to an analyser thread. The producer gathers samples one at a time and
// queues whole blocks, so the audio thread pays one store per sample and one
// 256-byte copy per block; when the consumer falls behind, whole blocks are
// dropped rather than ever making the audio thread wait.
class SampleBlockFifo
{
public:
    static constexpr int kBlockSize = 64;
    static constexpr int kBlocks = 2048;

    SampleBlockFifo(); // allocates all kBlocks blocks up front
    SampleBlockFifo (const SampleBlockFifo&) = delete;
    SampleBlockFifo& operator= (const SampleBlockFifo&) = delete;

    // Producer (audio thread): never blocks, never allocates.
    void push (float x) noexcept
    {
        block[blockFill++] = x;
        if (blockFill == kBlockSize)
            queueBlock();
    }

    // push() of `count` samples, a block's worth at a time.
    void push (const float* samples, int count) noexcept;

    // Consumer: copies the oldest queued block into dest (kBlockSize floats)
    // and returns true, or returns false when nothing is queued.
    bool pop (float* dest) noexcept;

    // Either side, approximate while the other side runs.
    int queuedBlocks() const noexcept;

    // Drops everything queued and the partly gathered block. Only while the
    // producer is not pushing (prepare time) and the consumer is not popping.
    void reset() noexcept;

private:
    void queueBlock() noexcept;

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
    static constexpr std::uint64_t kIndexMask = kBlocks - 1;

    float block[kBlockSize] {}; // producer only
    int blockFill = 0;          // producer only
    std::unique_ptr<float[]> storage; // kBlocks × kBlockSize; a slot belongs to whichever side its index says
    std::atomic<std::uint64_t> writeIndex { 0 }; // stored by the producer
    std::atomic<std::uint64_t> readIndex { 0 };  // stored by the consumer
};
} // namespace Thudlantern
