#include "Analysis/Spectrum/SampleHistory.h"

#include <algorithm>

namespace Thudlantern
{
static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
static_assert (std::atomic<float>::is_always_lock_free);

void SampleHistory::prepare (int minimumSamples)
{
    std::uint64_t wanted = 1;
    while (wanted < (std::uint64_t) std::max (1, minimumSamples))
        wanted <<= 1;

    if (wanted != size)
    {
        slots.reset (new std::atomic<float>[wanted]);
        size = wanted;
        mask = wanted - 1;
    }
    for (std::uint64_t i = 0; i < size; ++i)
        slots[i].store (0.0f, std::memory_order_relaxed);

    claimed.store (0, std::memory_order_relaxed);
    written.store (0, std::memory_order_release);
    readPosition = 0;
}

void SampleHistory::claim (std::uint64_t end) noexcept
{
    claimed.store (end, std::memory_order_relaxed);
}

void SampleHistory::push (float x) noexcept
{
    if (size == 0)
        return;
    const auto position = written.load (std::memory_order_relaxed);
    claim (position + 1);
    slots[position & mask].store (x, std::memory_order_release);
    written.store (position + 1, std::memory_order_release);
}

void SampleHistory::push (const float* samples, int count) noexcept
{
    if (size == 0 || count <= 0)
        return;
    const auto position = written.load (std::memory_order_relaxed);
    claim (position + (std::uint64_t) count);
    for (int i = 0; i < count; ++i)
        slots[(position + (std::uint64_t) i) & mask].store (samples[i], std::memory_order_release);
    written.store (position + (std::uint64_t) count, std::memory_order_release);
}

int SampleHistory::read (float* dest, int maxCount) noexcept
{
    if (size == 0 || maxCount <= 0)
        return 0;

    // Half the ring is the most a consumer takes in one go: the other half is room for the
    // producer to write while it copies.
    const auto half = size / 2;
    const auto newest = written.load (std::memory_order_acquire);
    if (newest - readPosition > half)
        readPosition = newest - half;

    const auto count = (int) std::min<std::uint64_t> (newest - readPosition, (std::uint64_t) maxCount);
    for (int i = 0; i < count; ++i)
        dest[i] = slots[(readPosition + (std::uint64_t) i) & mask].load (std::memory_order_acquire);

    // Slot p is overwritten once the producer has begun to write p + size. A copy above that saw an
    // overwriting store also sees the claim made before it (each slot is stored with release and
    // loaded with acquire, free on the machines we build for), so a copy made while the producer
    // lapped it is always caught.
    const auto after = claimed.load (std::memory_order_relaxed);
    if (after - readPosition > size)
    {
        readPosition = after - half;
        return 0;
    }

    readPosition += (std::uint64_t) count;
    return count;
}

void SampleHistory::keepOnlyNewest (int count) noexcept
{
    const auto newest = written.load (std::memory_order_acquire);
    const auto keep = std::min<std::uint64_t> ((std::uint64_t) std::max (0, count), std::min (newest, size / 2));
    readPosition = std::max (readPosition, newest - keep);
}
} // namespace Thudlantern
