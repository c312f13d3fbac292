#include "Engine/PeakCoefficients.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Thudlantern
{
namespace
{
constexpr float kPi = 3.14159265358979323846f;
constexpr float kMinimumFrequencyHz = 2.0f;
constexpr float kSilenceDb = -100.0f;
} // namespace

float peakGainFactor (float gainDb) noexcept
{
    return gainDb > kSilenceDb ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
}

void PeakCoefficientMaker::setup (double sampleRate, float frequencyHz, float q) noexcept
{
    const float omega = (2 * kPi * std::max (frequencyHz, kMinimumFrequencyHz)) / static_cast<float> (sampleRate);
    alpha = std::sin (omega) / (q * 2);
    minusTwoCos = -2 * std::cos (omega);
}

BiquadCoefficients PeakCoefficientMaker::make (float gainFactor) const noexcept
{
    const float a = std::sqrt (std::max (kMinimumGainFactor, gainFactor));
    const float alphaTimesA = alpha * a;
    const float alphaOverA = alpha / a;
    const float a0 = 1 + alphaOverA;

    // A vanishing a0 would blow the normalised filter up; silence it instead.
    if (! (std::abs (a0) >= std::numeric_limits<float>::min()))
        return { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    const float a0Inverse = 1.0f / a0;

    return { (1 + alphaTimesA) * a0Inverse,
             minusTwoCos * a0Inverse,
             (1 - alphaTimesA) * a0Inverse,
             minusTwoCos * a0Inverse,
             (1 - alphaOverA) * a0Inverse };
}
} // namespace Thudlantern
