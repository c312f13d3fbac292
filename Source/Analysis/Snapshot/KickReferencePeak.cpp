#include "Analysis/Snapshot/KickReferencePeak.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Thudlantern
{
namespace
{
    constexpr double kDecayPerSecond = 0.25;

    // A level the curves can be scaled against: an infinite or NaN one (a live frame of a sidechain
    // beyond any sane level) would hide the kick curves for good, since it never decays.
    bool isUsable (float x) noexcept { return x >= 0.0f && x <= std::numeric_limits<float>::max(); }
} // namespace

void KickReferencePeak::updateLocked (float x, std::uint32_t nowMs) noexcept
{
    // Unsigned difference: correct across the counter's wrap-around.
    const std::uint32_t elapsedMs = nowMs - referenceTime;
    // A reference of 0.8 falls to about 0.49 after 2000 ms; an x of 0.6 would then replace it, an
    // x of 0.3 would not.
    const double decayed = referencePeak.load (std::memory_order_relaxed) * std::exp (-kDecayPerSecond * elapsedMs / 1000.0);
    referencePeak.store (std::max (x, (float) decayed), std::memory_order_relaxed);
    referenceTime = nowMs;
}

void KickReferencePeak::updateAt (float x, std::uint32_t nowMs) noexcept
{
    if (! isUsable (x))
        return;
    const juce::SpinLock::ScopedLockType scopedLock (lock);
    updateLocked (x, nowMs);
}

void KickReferencePeak::decayAt (float x, std::uint32_t nowMs) noexcept
{
    if (! isUsable (x))
        return;
    const juce::SpinLock::ScopedLockType scopedLock (lock);
    if (referencePeak.load (std::memory_order_relaxed) > 0.0f)
        updateLocked (x, nowMs);
}

void KickReferencePeak::raiseAt (float x, std::uint32_t nowMs) noexcept
{
    if (! isUsable (x))
        return;
    const juce::SpinLock::ScopedLockType scopedLock (lock);
    if (x > referencePeak.load (std::memory_order_relaxed))
    {
        referencePeak.store (x, std::memory_order_relaxed);
        referenceTime = nowMs;
    }
}

void KickReferencePeak::clear() noexcept
{
    const juce::SpinLock::ScopedLockType scopedLock (lock);
    referencePeak.store (0.0f, std::memory_order_relaxed);
    referenceTime = 0;
}
} // namespace Thudlantern
