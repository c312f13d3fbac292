#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace Thudlantern
{
// Finds kick onsets in the detector level and learns how long the kick's hits
// last (median of the last five), so the length control can cut the duck at a
// fraction of a typical hit. Audio thread only.
class KickHitTracker
{
public:
    static constexpr int kRingSize = 5;

    KickHitTracker() noexcept { prepare (44100.0); }

    // Derives coefficients and holdoff from the rate and forgets all hits.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // One sample of the (non-negative, finite) detector level. Inline: it
    // runs for every sidechain sample.
    void step (float level) noexcept
    {
        // Both candidates first, then the choice: the same arithmetic, but the
        // comparison no longer sits on the envelope's critical path.
        const float fastRising = (fast - level) * fastAttack + level;
        const float fastFalling = (fast - level) * fastRelease + level;
        const float slowRising = (slow - level) * slowAttack + level;
        const float slowFalling = (slow - level) * slowRelease + level;
        fast = level > fast ? fastRising : fastFalling;
        slow = level > slow ? slowRising : slowFalling;
        ++samplesSinceOnset;

        const bool onset = fast > kOnsetLevel && fast > kOnsetRatio * slow
                           && (! onsetArmed || samplesSinceOnset > holdoffSamples);

        if (onset)
        {
            if (hitActive)
                recordHit (samplesSinceOnset, true);

            onsetArmed = hitActive = true;
            samplesSinceOnset = 0;
            ++onsets;
            currentHitPeak = fast;
        }
        else if (hitActive)
        {
            currentHitPeak = std::max (currentHitPeak, fast);

            if (fast < std::max (kHitEndFraction * currentHitPeak, kRearmLevel) && samplesSinceOnset > holdoffSamples)
            {
                recordHit (samplesSinceOnset, false);
                hitActive = false;
            }
        }

        if (onsetArmed && ! hitActive && fast < kRearmLevel)
            onsetArmed = false;
    }

    bool inHit() const noexcept { return hitActive; }
    bool armed() const noexcept { return onsetArmed; }
    int64_t counter() const noexcept { return samplesSinceOnset; }
    int64_t holdoff() const noexcept { return holdoffSamples; }
    int64_t medianLength() const noexcept { return medianHitLength; }
    int count() const noexcept { return storedHits; }
    float hitPeak() const noexcept { return currentHitPeak; }
    float fastEnvelope() const noexcept { return fast; }
    // Onsets since the last reset, for reports.
    int64_t onsetCount() const noexcept { return onsets; }

private:
    static constexpr float kOnsetLevel = 0.03f;
    static constexpr float kOnsetRatio = 1.5f;
    static constexpr float kRearmLevel = 0.015f;   // the level must fall this low before a new hit can start early
    static constexpr float kHitEndFraction = 0.1f; // a hit ends 20 dB below its peak

    void recordHit (int64_t lengthSamples, bool retrigger) noexcept;

    double sampleRate = 44100.0;
    float fastAttack = 0.0f, fastRelease = 0.0f, slowAttack = 0.0f, slowRelease = 0.0f;
    float fast = 0.0f, slow = 0.0f;
    bool onsetArmed = false;
    bool hitActive = false;
    int64_t samplesSinceOnset = 0;
    int64_t holdoffSamples = 0;
    float currentHitPeak = 0.0f;
    std::array<int64_t, kRingSize> hitLengths {};
    std::array<float, kRingSize> hitPeaks {};
    int storedHits = 0;
    int writeIndex = 0;
    int64_t medianHitLength = 0;
    int64_t onsets = 0;
};
} // namespace Thudlantern
