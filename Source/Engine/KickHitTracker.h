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
    // Weak hits in a row, with no hit of the usual strength between them, after which the kick
    // counts as having become quieter (a softer passage, or the detector high-pass switched on)
    // rather than as ghost notes, and the stored hits are replaced by them.
    static constexpr int kQuietRunToFollow = 4;

    KickHitTracker() noexcept { prepare (44100.0); }

    // Derives coefficients and holdoff from the rate and forgets all hits.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // What step() changes on every sample. A block loop may keep a copy in
    // locals, where it stays in registers, and step that instead.
    struct State
    {
        float fast = 0.0f, slow = 0.0f;
        bool onsetArmed = false;
        bool hitActive = false;
        int64_t samplesSinceOnset = 0;
        float currentHitPeak = 0.0f;
        int64_t onsets = 0;
    };

    // One sample of the (non-negative, finite) detector level. Inline: it
    // runs for every sidechain sample.
    void step (float level) noexcept { step (current, level); }

    // step() on a copy of the state (see State).
    void step (State& s, float level) noexcept
    {
        // Both candidates first, then the choice: the same arithmetic, but the
        // comparison no longer sits on the envelope's critical path.
        const float fastRising = (s.fast - level) * fastAttack + level;
        const float fastFalling = (s.fast - level) * fastRelease + level;
        const float slowRising = (s.slow - level) * slowAttack + level;
        const float slowFalling = (s.slow - level) * slowRelease + level;
        s.fast = level > s.fast ? fastRising : fastFalling;
        s.slow = level > s.slow ? slowRising : slowFalling;
        ++s.samplesSinceOnset;

        const bool onset =
            s.fast > kOnsetLevel && s.fast > kOnsetRatio * s.slow && (! s.onsetArmed || s.samplesSinceOnset > holdoffSamples);

        if (onset)
        {
            if (s.hitActive)
                recordHit (s.samplesSinceOnset, s.currentHitPeak, true);

            s.onsetArmed = s.hitActive = true;
            s.samplesSinceOnset = 0;
            ++s.onsets;
            s.currentHitPeak = s.fast;
        }
        else if (s.hitActive)
        {
            s.currentHitPeak = std::max (s.currentHitPeak, s.fast);

            if (s.fast < std::max (kHitEndFraction * s.currentHitPeak, kRearmLevel) && s.samplesSinceOnset > holdoffSamples)
            {
                recordHit (s.samplesSinceOnset, s.currentHitPeak, false);
                s.hitActive = false;
            }
        }

        if (s.onsetArmed && ! s.hitActive && s.fast < kRearmLevel)
            s.onsetArmed = false;
    }

    const State& state() const noexcept { return current; }
    State& state() noexcept { return current; }

    bool inHit() const noexcept { return current.hitActive; }
    bool armed() const noexcept { return current.onsetArmed; }
    int64_t counter() const noexcept { return current.samplesSinceOnset; }
    int64_t holdoff() const noexcept { return holdoffSamples; }
    int64_t medianLength() const noexcept { return medianHitLength; }
    int count() const noexcept { return storedHits; }
    // Onsets since the last reset, for reports.
    int64_t onsetCount() const noexcept { return current.onsets; }

private:
    static constexpr float kOnsetLevel = 0.03f;
    static constexpr float kOnsetRatio = 1.5f;
    static constexpr float kRearmLevel = 0.015f;   // the level must fall this low before a new hit can start early
    static constexpr float kHitEndFraction = 0.1f; // a hit ends 20 dB below its peak

    // Takes the peak as a value, so a State in locals never has its address taken.
    void recordHit (int64_t lengthSamples, float hitPeak, bool retrigger) noexcept;

    double sampleRate = 44100.0;
    float fastAttack = 0.0f, fastRelease = 0.0f, slowAttack = 0.0f, slowRelease = 0.0f;
    State current;
    int64_t holdoffSamples = 0;
    std::array<int64_t, kRingSize> hitLengths {};
    std::array<float, kRingSize> hitPeaks {};
    int storedHits = 0;
    int writeIndex = 0;
    int64_t medianHitLength = 0;
    // The current run of hits rejected as too weak, oldest first.
    std::array<int64_t, kQuietRunToFollow> quietLengths {};
    std::array<float, kQuietRunToFollow> quietPeaks {};
    int quietRun = 0;

    void storeHit (int64_t lengthSamples, float hitPeak) noexcept;
};
} // namespace Thudlantern
