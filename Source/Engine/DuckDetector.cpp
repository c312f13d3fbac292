/*
 * Sets up the coefficients that the per-sample code in the header runs on, and conditions
 * sidechain samples for the analysers. prepare() clears the running state and stores the rate,
 * from which beginBlock() then derives each block's attack and release.
 */
#include "Engine/DuckDetector.h"

#include "Engine/OnePole.h"
#include "Engine/Simd.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr double kGainSmoothingSeconds = 0.001;
constexpr double kFeedRiseSeconds = 0.001;
constexpr double kFeedFallSeconds = 0.03;
constexpr double kEnvelopeMinimumSamples = 0.001;
constexpr float kLengthCutOffAbove = 0.9995f;

template <typename V> int conditionRun (const float* means, int i, int numSamples, float gain, float* out) noexcept
{
    // Takes full groups only and returns the first index left over: with four lanes and 10 samples
    // it stops at 8, and the one-lane run does 8 and 9.
    for (; i + V::kLanes <= numSamples; i += V::kLanes)
        finiteOrZero (V (gain) * V::load (means + i)).store (out + i);
    return i;
}
} // namespace

void DuckDetector::analyserSamples (const float* sidechainMeans, int numSamples, float* out) noexcept
{
    int i = 0;
#if THUDLANTERN_HAS_SSE
    i = conditionRun<Float4> (sidechainMeans, i, numSamples, kSidechainGain, out);
#endif
    conditionRun<Float1> (sidechainMeans, i, numSamples, kSidechainGain, out);
}

void DuckDetector::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    gain = 0.0f;
    // At 48 kHz this is exp (-1 / 48), about 0.979, so the gain covers some 63 % of a step in 1
    // ms.
    gainSmoothing = static_cast<float> (std::exp (-1.0 / (kGainSmoothingSeconds * sampleRate)));
    highPass.prepare (sampleRate);
    duckEnvelope = 0.0f;
    hitTracker.prepare (sampleRate);
    feedEnvelope = 0.0f;
    feedRise = onePoleCoefficient (kFeedRiseSeconds, sampleRate, kEnvelopeMinimumSamples);
    feedFall = onePoleCoefficient (kFeedFallSeconds, sampleRate, kEnvelopeMinimumSamples);
    // Comes last because it needs the new sampleRate and the prepared high-pass.
    beginBlock (Settings {});
}

void DuckDetector::beginBlock (const Settings& settings) noexcept
{
    attackCoeff = onePoleCoefficient (settings.attackMs / 1000.0, sampleRate, kEnvelopeMinimumSamples);
    releaseCoeff = onePoleCoefficient (settings.releaseMs / 1000.0, sampleRate, kEnvelopeMinimumSamples);
    highPass.setCutoff (settings.hpfHz);

    const float fraction = settings.lengthPercent / 100.0f;
    lengthFraction = fraction;
    // With a fraction of 0.5 and a median of 4800 samples, the detector is silenced from 2400
    // samples after the onset; from 99.95 % up, hits are never cut.
    lengthCutActive = fraction < kLengthCutOffAbove;
}

} // namespace Thudlantern
