#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Thudlantern
{
// Who reads a buffer that allows one reader: a would-be reader claims it for as long as it reads,
// and one that finds it claimed keeps away instead of racing the first.
class ReaderFlag
{
public:
    // Any thread: whether the caller now holds the claim.
    bool claim() noexcept
    {
        bool expected = false;
        return claimed.compare_exchange_strong (expected, true, std::memory_order_acq_rel);
    }

    // The holder of the claim: the buffer may be claimed again.
    void release() noexcept { claimed.store (false, std::memory_order_release); }

private:
    std::atomic<bool> claimed { false };
};

// Lock-free hand-off of the newest record from exactly one writer thread to
// exactly one reader thread. Neither side ever waits: the writer always has a
// slot of its own to fill, the reader always has a slot of its own to read,
// and the third slot is swapped between them through one atomic byte. A
// record with several readers needs one TripleBuffer per reader.
template <typename Record>
class TripleBuffer
{
public:
    TripleBuffer() = default;
    TripleBuffer (const TripleBuffer&) = delete;
    TripleBuffer& operator= (const TripleBuffer&) = delete;

    // Writer thread: the slot to fill before publish(). It stays the writer's
    // until publish() is called, so it can be filled in several steps.
    Record& writeSlot() noexcept { return slots[(std::size_t) writer]; }

    // Writer thread: hands the filled slot to the reader and takes back
    // whichever slot the reader is not holding. A frame the reader never took
    // is overwritten by the next publish.
    void publish() noexcept
    {
        // acq_rel: release makes the slot's contents visible to the reader's
        // exchange; acquire orders the reader's last reads of the slot we get
        // back before our next writes into it.
        writer = middle.exchange ((std::uint8_t) (writer | kFreshBit), std::memory_order_acq_rel) & kIndexMask;
    }

    // Reader thread: the newest published record, or the one returned last
    // time when nothing new was published. Slots never written are all zero.
    const Record& acquire() noexcept
    {
        if ((middle.load (std::memory_order_relaxed) & kFreshBit) != 0)
            reader = middle.exchange ((std::uint8_t) reader, std::memory_order_acq_rel) & kIndexMask;

        return slots[(std::size_t) reader];
    }

    // Reader thread: whether acquire() would return a record not seen before.
    bool hasFresh() const noexcept { return (middle.load (std::memory_order_relaxed) & kFreshBit) != 0; }

    // Readers that may come and go (displays) claim the reader side here first.
    ReaderFlag& readerFlag() noexcept { return claim; }

private:
    static_assert (std::atomic<std::uint8_t>::is_always_lock_free);
    static constexpr int kFreshBit = 4;
    static constexpr int kIndexMask = 3;

    std::array<Record, 3> slots {}; // value-initialised: every slot starts zeroed and invalid
    std::atomic<std::uint8_t> middle { 0 }; // slot index in bits 0–1, kFreshBit when unread
    int writer = 1; // writer thread only
    int reader = 2; // reader thread only
    ReaderFlag claim;
};
} // namespace Thudlantern
