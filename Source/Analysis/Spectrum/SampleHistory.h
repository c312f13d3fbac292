#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace Thudlantern
{
// The newest samples from the audio thread, kept for an analyser thread that may not exist yet.
// The producer always writes and never waits: once the ring is full it overwrites the oldest
// samples. So no thread has to drain it while no display is open, and a display that opens finds
// the last analysis window already there instead of waiting for a new one to arrive.
//
// Every slot is a relaxed atomic, so a consumer that falls a whole ring behind reads stale or
// overwritten values (which read() detects and skips), never a torn or undefined one.
class SampleHistory
{
public:
    SampleHistory() = default;
    SampleHistory (const SampleHistory&) = delete;
    SampleHistory& operator= (const SampleHistory&) = delete;

    // Allocates room for at least minimumSamples and forgets everything written. Only while
    // neither side runs (prepare time).
    void prepare (int minimumSamples);

    // Producer (audio thread): never blocks, never allocates. Does nothing before prepare().
    void push (float x) noexcept;
    void push (const float* samples, int count) noexcept;

    // Consumer: copies up to maxCount unread samples, oldest first, and returns how many. Samples
    // the producer overwrote before they were read are skipped, so a consumer that fell behind
    // resumes with the newest half of the ring.
    int read (float* dest, int maxCount) noexcept;

    // Consumer: leaves at most the newest `count` samples unread, so the next reads begin there.
    void keepOnlyNewest (int count) noexcept;

    int capacity() const noexcept { return (int) size; }

private:
    // Producer: announces the slots it is about to overwrite, before it writes any of them.
    void claim (std::uint64_t end) noexcept;

    std::unique_ptr<std::atomic<float>[]> slots;
    std::uint64_t size = 0, mask = 0;
    std::atomic<std::uint64_t> claimed { 0 }; // stored by the producer before it writes slots
    std::atomic<std::uint64_t> written { 0 }; // stored by the producer after (release)
    std::uint64_t readPosition = 0;           // consumer only
};
} // namespace Thudlantern
