#pragma once

#include "Engine/KickHitTracker.h"
#include "Engine/SidechainHighPass.h"
#include "Engine/SidechainTap.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
// Turns the sidechain mean into the duck amount S (0 … 1) and S into the
// smoothed carve gain in dB. Everything here is audio-thread state.
class DuckDetector
{
public:
    struct Settings
    {
        float attackMs = 0.1f;
        float releaseMs = 20.0f;
        float hpfHz = 0.0f;
        float lengthPercent = 100.0f;
    };

    DuckDetector() noexcept { prepare (44100.0); }

    // Clears envelopes, tracker, high-pass and gain; may be called any time
    // the host changes the rate.
    void prepare (double sampleRate) noexcept;

    // Once per block, before the samples.
    void beginBlock (const Settings& settings) noexcept;

    // One sidechain sample (mean of its channels); returns S. Inline: runs for every sample.
    float step (float sidechainMean) noexcept { return stepWith (highPass, hitTracker.state(), duckEnvelope, feedEnvelope, sidechainMean); }

    // The conditioned sidechain sample as the analysers get it. The analysers keep long-lived
    // state of their own; a non-finite sample could only poison it.
    static float analyserSample (float sidechainMean) noexcept { return finiteOrSilence (kSidechainGain * sidechainMean); }

    // analyserSample() of `numSamples` sidechain means, several at a time.
    static void analyserSamples (const float* sidechainMeans, int numSamples, float* out) noexcept;

    // One sample of gain smoothing towards S × (−depth); returns gainDb.
    float smoothGain (float duckAmount, float depthDb) noexcept { return smoothGainWith (gain, duckAmount, depthDb); }

    // step() and smoothGain() for `numSamples` samples: meanAt (i) gives the
    // sidechain mean of sample i, and perSample (i, S, gainDb, feed) takes the
    // results, feed being the calibrator's level envelope after the sample
    // (see calibratorFeed01). The envelopes are copied into locals for the
    // block, where they stay in registers instead of making a round trip
    // through memory on every sample.
    template <typename MeanAt, typename PerSample>
    void stepBlock (int numSamples, float depthDb, MeanAt&& meanAt, PerSample&& perSample) noexcept
    {
        SidechainHighPass localHighPass = highPass;
        KickHitTracker::State localTracker = hitTracker.state();
        float localDuck = duckEnvelope, localFeed = feedEnvelope, localGain = gain;

        for (int i = 0; i < numSamples; ++i)
        {
            const float duck = stepWith (localHighPass, localTracker, localDuck, localFeed, meanAt (i));
            perSample (i, duck, smoothGainWith (localGain, duck, depthDb), clamp01 (localFeed));
        }

        highPass = localHighPass;
        hitTracker.state() = localTracker;
        duckEnvelope = localDuck;
        feedEnvelope = localFeed;
        gain = localGain;
    }

    // After the block's samples.
    void endBlock() noexcept { highPass.recoverIfNonFinite(); }

    // The engine half of the calibrator's reset request.
    void resetCalibratorFeed() noexcept { feedEnvelope = 0.0f; }

    float gainDb() const noexcept { return gain; }
    float envelope() const noexcept { return duckEnvelope; }
    float calibratorFeedEnvelope() const noexcept { return feedEnvelope; }
    // The calibrator's level envelope as the calibrator gets it, clamped to 0 … 1.
    float calibratorFeed01() const noexcept { return clamp01 (feedEnvelope); }
    float attackCoefficient() const noexcept { return attackCoeff; }
    float releaseCoefficient() const noexcept { return releaseCoeff; }
    const KickHitTracker& tracker() const noexcept { return hitTracker; }
    const SidechainHighPass& sidechainHighPass() const noexcept { return highPass; }

private:
    static constexpr float kSidechainGain = 10.0f; // +20 dB: a −20 dBFS kick already ducks fully

    // The body of step(), on the members or on a block's local copies of them.
    float stepWith (SidechainHighPass& filter, KickHitTracker::State& tracker, float& duckEnv, float& feedEnv, float sidechainMean) noexcept
    {
        const float conditioned = kSidechainGain * sidechainMean;
        const bool highPassOn = filter.isOn();

        // Without the high-pass the level is the float's own magnitude: the
        // detour through double would only lengthen the path to the tracker.
        const float hitLevel = highPassOn ? finiteMagnitude (filter.processSample (conditioned)) : finiteMagnitude (conditioned);
        hitTracker.step (tracker, hitLevel);

        // The high-pass only decides whether a hit is present; the envelope
        // always follows the full-band sidechain so the duck keeps the kick's shape.
        float detector = highPassOn ? (tracker.hitActive ? conditioned : 0.0f) : conditioned;

        const auto median = hitTracker.medianLength();
        if (lengthCutActive && median > 0 &&
            static_cast<double> (tracker.samplesSinceOnset) >= static_cast<double> (median) * lengthFraction)
            detector = 0.0f;

        const float level = finiteMagnitude (detector);
        const float c = level > duckEnv ? attackCoeff : releaseCoeff;
        duckEnv = (1.0f - c) * level + c * duckEnv;

        const float feedLevel = finiteMagnitude (conditioned);
        const float f = feedLevel > feedEnv ? feedRise : feedFall;
        feedEnv = (1.0f - f) * feedLevel + f * feedEnv;

        return clamp01 (duckEnv);
    }

    float smoothGainWith (float& smoothed, float duckAmount, float depthDb) const noexcept
    {
        smoothed = duckAmount * (-depthDb) * (1.0f - gainSmoothing) + gainSmoothing * smoothed;
        return smoothed;
    }

    static float clamp01 (float x) noexcept { return std::min (std::max (x, 0.0f), 1.0f); }

    // A NaN or infinity that once entered an envelope would stay there for
    // good; it carries no level information, so it counts as silence.
    static float finiteMagnitude (float x) noexcept { return std::isfinite (x) ? std::abs (x) : 0.0f; }
    static float finiteMagnitude (double x) noexcept { return std::isfinite (x) ? static_cast<float> (std::abs (x)) : 0.0f; }

    double sampleRate = 44100.0;

    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    bool lengthCutActive = false;
    double lengthFraction = 1.0;

    SidechainHighPass highPass;
    KickHitTracker hitTracker;
    float duckEnvelope = 0.0f;

    float feedEnvelope = 0.0f;
    float feedRise = 0.0f;
    float feedFall = 0.0f;

    float gain = 0.0f;
    float gainSmoothing = 0.0f;
};
} // namespace Thudlantern
