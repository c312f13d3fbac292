#include "Engine/KickHitTracker.h"

#include "Engine/OnePole.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr double kFastAttackSeconds = 0.0005;
constexpr double kFastReleaseSeconds = 0.02;
constexpr double kSlowAttackSeconds = 0.01;
constexpr double kSlowReleaseSeconds = 0.1;
constexpr double kHoldoffSeconds = 0.04;

// Upper middle element for even counts; `values` holds at most five entries.
template <typename T> T medianOf (const T* values, int count) noexcept
{
    std::array<T, KickHitTracker::kRingSize> sorted {};

    for (int i = 0; i < count; ++i)
    {
        int j = i;
        for (; j > 0 && sorted[static_cast<size_t> (j - 1)] > values[i]; --j)
            sorted[static_cast<size_t> (j)] = sorted[static_cast<size_t> (j - 1)];

        sorted[static_cast<size_t> (j)] = values[i];
    }

    return sorted[static_cast<size_t> (count / 2)];
}
} // namespace

void KickHitTracker::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    fastAttack = onePoleCoefficient (kFastAttackSeconds, sampleRate, 1.0);
    fastRelease = onePoleCoefficient (kFastReleaseSeconds, sampleRate, 1.0);
    slowAttack = onePoleCoefficient (kSlowAttackSeconds, sampleRate, 1.0);
    slowRelease = onePoleCoefficient (kSlowReleaseSeconds, sampleRate, 1.0);
    holdoffSamples = static_cast<int64_t> (std::llround (kHoldoffSeconds * sampleRate));
    reset();
}

void KickHitTracker::reset() noexcept
{
    current = {};
    storedHits = 0;
    writeIndex = 0;
    medianHitLength = 0;
    quietRun = 0;
}

void KickHitTracker::recordHit (int64_t lengthSamples, float hitPeak, bool retrigger) noexcept
{
    // Ghost notes and flams would drag the typical length down; only hits of
    // comparable strength and, for retriggers, of plausible length count.
    if (storedHits > 0 && 0.5f * medianOf (hitPeaks.data(), storedHits) > hitPeak)
    {
        // Without this the reference could never come down: after one loud first hit every later
        // hit would be rejected and the typical length frozen until the next prepare.
        quietLengths[static_cast<size_t> (quietRun)] = lengthSamples;
        quietPeaks[static_cast<size_t> (quietRun)] = hitPeak;
        if (++quietRun == kQuietRunToFollow)
        {
            storedHits = writeIndex = quietRun = 0;
            for (int i = 0; i < kQuietRunToFollow; ++i)
                storeHit (quietLengths[static_cast<size_t> (i)], quietPeaks[static_cast<size_t> (i)]);
        }
        return;
    }
    quietRun = 0;

    if (retrigger && medianHitLength > 0 && lengthSamples < medianHitLength / 2)
        return;

    storeHit (lengthSamples, hitPeak);
}

void KickHitTracker::storeHit (int64_t lengthSamples, float hitPeak) noexcept
{
    hitLengths[static_cast<size_t> (writeIndex)] = lengthSamples;
    hitPeaks[static_cast<size_t> (writeIndex)] = hitPeak;
    writeIndex = (writeIndex + 1) % kRingSize;
    storedHits = std::min (storedHits + 1, kRingSize);
    medianHitLength = medianOf (hitLengths.data(), storedHits);
}
} // namespace Thudlantern
