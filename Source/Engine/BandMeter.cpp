/*
 * Designs the meter's band-pass and clears its state after bad input; a new design replaces only
 * coefficients, so the filter runs on across blocks.
 */
#include "Engine/BandMeter.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kMaxFrequencyFraction = 0.45;
constexpr double kMinimumQ = 0.01;
} // namespace

void BandMeter::design (double sampleRate, float frequencyHz, float q) noexcept
{
    // At 48 kHz the upper limit is 21600 Hz, which keeps w below pi and alpha positive.
    const double f = frequencyHz < 1.0f ? 1.0 : std::min (static_cast<double> (frequencyHz), kMaxFrequencyFraction * sampleRate);
    const double w = kTwoPi * f / sampleRate;
    const double alpha = std::sin (w) / (2.0 * std::max (static_cast<double> (q), kMinimumQ));
    const double a0 = 1.0 + alpha;

    b0 = alpha / a0;
    a1 = -2.0 * std::cos (w) / a0;
    a2 = (1.0 - alpha) / a0;
}

void BandMeter::recoverIfNonFinite() noexcept
{
    if (! std::isfinite (s1) || ! std::isfinite (s2))
        reset();
}
} // namespace Thudlantern
