/*
 * Runs the control side of the detector's high-pass. prepare() discards the design, setCutoff()
 * switches the filter and redesigns only when the clamped frequency changes, and
 * recoverIfNonFinite() is the clean-up once a block is done.
 */
#include "Engine/SidechainHighPass.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kMaxCutoffFraction = 0.45;
} // namespace

void SidechainHighPass::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    z1 = z2 = 0.0;
    // Enabled cutoffs are clamped to at least 1, so -1 matches none of them and forces a design.
    lastFrequency = -1.0;
}

void SidechainHighPass::setCutoff (float cutoffHz) noexcept
{
    const bool wasOn = on;
    on = cutoffHz >= 1.0f;

    if (! on)
        return;

    if (! wasOn)
        z1 = z2 = 0.0;

    // At 44.1 kHz the ceiling is 19845 Hz, which keeps w below pi.
    const double frequency = std::max (std::min (static_cast<double> (cutoffHz), kMaxCutoffFraction * sampleRate), 1.0);

    if (frequency != lastFrequency)
        design (frequency);
}

void SidechainHighPass::design (double frequency) noexcept
{
    const double w = kTwoPi * frequency / sampleRate;
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double cosW = std::cos (w);
    const double a0 = 1.0 + alpha;

    b0 = (1.0 + cosW) / 2.0 / a0;
    b1 = -(1.0 + cosW) / a0;
    b2 = b0;
    a1 = -2.0 * cosW / a0;
    a2 = (1.0 - alpha) / a0;
    lastFrequency = frequency;
}

void SidechainHighPass::recoverIfNonFinite() noexcept
{
    if (on && (! std::isfinite (z1) || ! std::isfinite (z2)))
        z1 = z2 = 0.0;
}
} // namespace Thudlantern
