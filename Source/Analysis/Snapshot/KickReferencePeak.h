#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace Thudlantern
{
// Level that kick curves are scaled against: raised by each new kick
// snapshot, falling by about 2.17 dB per second while the display keeps
// reporting live kick peaks. Updates may come from any thread; the display
// reads the value without locking.
class KickReferencePeak
{
public:
    // max(x, the current value decayed for the time since the last update).
    void update (float x) noexcept { updateAt (x, juce::Time::getMillisecondCounter()); }

    // As update(), but a cleared (zero) reference stays zero until a snapshot arrives.
    void decay (float x) noexcept { decayAt (x, juce::Time::getMillisecondCounter()); }

    // Raises the reference to x without decaying it (a restored snapshot).
    void raise (float x) noexcept { raiseAt (x, juce::Time::getMillisecondCounter()); }

    void clear() noexcept;

    float get() const noexcept { return referencePeak.load (std::memory_order_relaxed); }

    // The same with an explicit millisecond-counter value, for deterministic callers.
    void updateAt (float x, std::uint32_t nowMs) noexcept;
    void decayAt (float x, std::uint32_t nowMs) noexcept;
    void raiseAt (float x, std::uint32_t nowMs) noexcept;

private:
    void updateLocked (float x, std::uint32_t nowMs) noexcept;

    std::atomic<float> referencePeak { 0.0f }; // written under lock, read lock-free
    std::uint32_t referenceTime = 0;           // under lock
    juce::SpinLock lock;
};
} // namespace Thudlantern
