/*
 * Advances the animated values behind the curve display by one time step. The update moves the
 * fades and the ducking envelope first, because the overlap's strength depends on the envelope,
 * then eases the bass, kick and overlap arrays toward targets built from the newest frames. A
 * missing or unusable input gives a zero target, so a curve sinks instead of vanishing. The update
 * recomputes masking only while the flash flag is set and otherwise keeps the last result. The
 * largest change seen in a step decides whether it counts as movement.
 */
#include "Editor/Curve/CurveModel.h"

#include "Analysis/Spectrum/DisplayTilt.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern::Curve
{
namespace
{
constexpr double kAmountTauMs = 120.0, kEnvelopeTauMs = 15.0, kAttackTauMs = 25.0;
constexpr std::uint32_t kHoldMs = 80;
constexpr float kMaskingMax = 3.0103f; // two equal levels sum 3.0103 dB above either
constexpr float kCoverageFullScale = 0.32f;

// An exponential step never quite arrives, so the last 0.002 is jumped and a finished fade rests
// at exactly 0 or 1.
float approachAndSnap (float a, float target, double dt)
{
    a = approach (a, target, dt, kAmountTauMs);
    return std::abs (target - a) < 0.002f ? target : a;
}
} // namespace

float approach (float value, float target, double dtSeconds, double tauMs)
{
    // Time-based, so the frame rate does not change the speed: after 120 ms with a 120 ms
    // constant, a value going from 0 to 1 stands at 0.63.
    return value + (float) (1.0 - std::exp (-dtSeconds * 1000.0 / tauMs)) * (target - value);
}

float attackCoefficient (double dtSeconds) { return (float) (1.0 - std::exp (-dtSeconds * 1000.0 / kAttackTauMs)); }

void releaseCoefficients (double dtSeconds, DisplayArray& out)
{
    // The release time per bin, in ms, is fixed; only the frame's length varies.
    static const auto times = []
    {
        std::array<double, kDisplayPoints> t {};
        const double octaves = displayOctaves();
        for (int j = 0; j < kDisplayPoints; ++j)
            t[(size_t) j] = 450.0 * (1.0 + 0.35 * std::sin (2.0 * juce::MathConstants<double>::pi * j * octaves / (kDisplayPoints - 1)));
        return t;
    }();
    for (size_t j = 0; j < out.size(); ++j)
        out[j] = (float) (1.0 - std::exp (-dtSeconds * 1000.0 / times[j]));
}

float smoothToward (DisplayArray& values, const float* t, float attack, const DisplayArray& release, float& movement)
{
    float largest = 0.0f, change = 0.0f;
    for (size_t j = 0; j < values.size(); ++j)
    {
        const float k = t[j] > values[j] ? attack : release[j];
        const float step = k * (t[j] - values[j]);
        values[j] += step;
        change = std::max (change, std::abs (step));
        largest = std::max (largest, values[j]);
    }
    movement = std::max (movement, change);
    return largest;
}

float kickTarget (int bin, float m, float p)
{
    if (! std::isfinite (m) || m <= 1e-12f)
        return 0.0f;
    const double db = displayTiltDb (bin) + 20.0 * std::log10 (std::max ((double) m, 1e-12) / std::max ((double) p, 1e-12));
    // A magnitude equal to the peak, with no tilt, lands at 0.85; 34 dB less reaches 0 and 6 dB
    // more reaches 1.
    return (float) std::clamp (db / 40.0 + 0.85, 0.0, 1.0);
}

int coverageBlurRadius()
{
    static const int r = []
    {
        const double sigma = 0.05308306437914048 * (kDisplayPoints - 1) / std::log2 (kDisplayRatio);
        // Three boxes of 2r + 1 bins have a summed variance of ((2r + 1)² − 1) / 4; this solves
        // that for r and rounds.
        return std::max (0, (int) std::lround ((std::sqrt (4.0 * sigma * sigma + 1.0) - 1.0) / 2.0));
    }();
    return r;
}

void boxBlur3 (DisplayArray& v, DisplayArray& scratch, int r)
{
    if (r <= 0)
        return;
    const int n = (int) v.size();
    for (int pass = 0; pass < 3; ++pass)
    {
        // Running sum over the window that exists around each bin.
        double sum = 0.0;
        // The window lo … hi is inclusive and starts empty. With r = 2, bin 0 averages bins 0 … 2
        // and divides by 3, so the ends are not pulled toward zero.
        int lo = 0, hi = -1;
        for (int j = 0; j < n; ++j)
        {
            const int wantHi = std::min (n - 1, j + r), wantLo = std::max (0, j - r);
            while (hi < wantHi)
                sum += v[(size_t) ++hi];
            while (lo < wantLo)
                sum -= v[(size_t) lo++];
            scratch[(size_t) j] = (float) (sum / (hi - lo + 1));
        }
        v = scratch;
    }
}

CurveModel::CurveModel() = default;

void CurveModel::update (const Inputs& in)
{
    // After a stall the step counts as 0.1 s at most, and a negative step as none.
    const double dt = std::clamp (in.dtSeconds, 0.0, 0.1);
    const float before[] = { inactiveAmount, noSidechainAmount, envelope, heldEnvelope };
    float movement = 0.0f;
    const float targetInactive = (in.bypassed || in.noSidechain) ? 1.0f : 0.0f;
    const float targetNoSidechain = in.noSidechain ? 1.0f : 0.0f;
    if (! amountsInitialised)
    {
        inactiveAmount = targetInactive;
        noSidechainAmount = targetNoSidechain;
        amountsInitialised = true;
    }
    inactiveAmount = approachAndSnap (inactiveAmount, targetInactive, dt);
    noSidechainAmount = approachAndSnap (noSidechainAmount, targetNoSidechain, dt);

    const float duckTarget = in.sidechainUsable ? std::clamp (in.duckAmount, 0.0f, 1.0f) : 0.0f;
    envelope = approach (envelope, duckTarget, dt, kEnvelopeTauMs);

    // A level that rises or stays equal renews the hold; a peak at 1000 ms is held until 1080,
    // after which the held value follows the envelope down.
    if (envelope >= heldEnvelope)
    {
        heldEnvelope = envelope;
        holdUntilMs = in.nowMs + kHoldMs;
        flash = flashLatch = true;
    }
    else
    {
        if (! flashLatch)
            flash = false;
        // The signed difference survives the counter's wrap: 80 ms after 4294967290 is 74, and at
        // 4294967295 the result is −75, still holding.
        if ((std::int32_t) (in.nowMs - holdUntilMs) >= 0)
            heldEnvelope = envelope;
    }

    const float attack = attackCoefficient (dt);
    if (dt != releaseDt)
    {
        releaseCoefficients (dt, release);
        releaseDt = dt;
    }

    const bool bassValid = in.bass != nullptr && in.bass->valid;
    if (bassValid)
        std::copy_n (in.bass->display, kDisplayPoints, targets.begin());
    else
        targets.fill (0.0f);
    bassVisible = smoothToward (bassCurve, targets.data(), attack, release, movement) > 0.001f;

    const bool normalise = in.kickMagnitudes != nullptr && in.referencePeak > 0.0f && in.sidechainUsable;
    windowTime += dt;
    // Two windows of about a second each: reading the larger of both keeps a peak for roughly one
    // to two seconds after it sounded.
    if (windowTime >= 1.0)
    {
        kickMaxPrevious = kickMaxCurrent;
        kickMaxCurrent.fill (0.0f);
        windowTime = 0.0;
    }
    if (normalise && in.kickFrameIsNew)
        for (int j = 0; j < kDisplayPoints; ++j)
            if (const float m = in.kickMagnitudes[j]; std::isfinite (m))
                kickMaxCurrent[(size_t) j] = std::max (kickMaxCurrent[(size_t) j], m);

    if (normalise)
        for (int j = 0; j < kDisplayPoints; ++j)
            targets[(size_t) j] = kickTarget (j, in.kickMagnitudes[j], in.referencePeak);
    else
        targets.fill (0.0f);
    kickVisible = smoothToward (kickCurve, targets.data(), attack, release, movement) > 0.001f;

    if (bassValid && in.capturedKickValid)
    {
        // Once a paint has released the latch, a falling envelope keeps the last masking and
        // heldEnvelope scales it.
        if (flash)
            computeMasking (*in.bass, in.carve, (double) in.carve.depth * envelope);
        for (size_t j = 0; j < coverageTarget.size(); ++j)
            coverageTarget[j] = std::clamp (masking[j] / kMaskingMax, 0.0f, 1.0f) * relativeLevel[j] * heldEnvelope;
        boxBlur3 (coverageTarget, blurScratch, coverageBlurRadius());
        // Capped after the blur, so the smoothing works on the true proportions; 0.16 becomes 0.5.
        for (auto& c : coverageTarget)
            c = std::min (1.0f, c / kCoverageFullScale);
    }
    else
        coverageTarget.fill (0.0f);
    overlapVisible = smoothToward (coverage, coverageTarget.data(), attack, release, movement) > 0.001f;

    const float after[] = { inactiveAmount, noSidechainAmount, envelope, heldEnvelope };
    for (size_t i = 0; i < std::size (after); ++i)
        movement = std::max (movement, std::abs (after[i] - before[i]));
    moved = movement > 2e-5f;
}

void CurveModel::advanceDisplayedDepth (float target, std::uint32_t nowMs)
{
    if (! hasDisplayedDepth || target >= displayedDepth)
        displayedDepth = target;
    else
    {
        // Measured from this method's own last call, not from the clamped step; unsigned
        // subtraction stays right across a wrap. A fall from 12 toward 0 stands at 4.4 after 120
        // ms.
        const double dtMs = (double) (std::uint32_t) (nowMs - displayedDepthMs);
        displayedDepth = (float) ((displayedDepth - target) * std::exp (-dtMs / 120.0) + target);
        if (std::abs (displayedDepth - target) < 0.01f)
            displayedDepth = target;
    }
    hasDisplayedDepth = true;
    displayedDepthMs = nowMs;
}

const std::array<double, kDisplayPoints>& CarveWeights::of (const CarveShape& carve) const
{
    // Depth is not compared, so the weight must not depend on it.
    if (carve.root != root || carve.width != width || carve.slope != slope)
    {
        for (int j = 0; j < kDisplayPoints; ++j)
            weights[(size_t) j] = carve.weight (displayFrequency (j));
        root = carve.root;
        width = carve.width;
        slope = carve.slope;
    }
    return weights;
}

void CurveModel::computeMasking (const BassCoverFrame& bass, const CarveShape& carve, double carveDepthDb)
{
    // Levels in dB with the bass raised by 20 dB; 20 dB is a factor of 10 in amplitude, and taking
    // the carve off in dB is a product with 10^(−dB/20), so only the sums need logarithms.
    const auto db = [] (double x) { return 20.0 * std::log10 (std::max (x, 1e-30)); };
    const auto& weights = carveWeights.of (carve);
    double peak = -1e300;
    for (int j = 0; j < kDisplayPoints; ++j)
    {
        const double k = std::max (kickMaxPrevious[(size_t) j], kickMaxCurrent[(size_t) j]);
        const double b0 = 10.0 * std::max ((double) bass.peak * bass.linear[j], 1e-30);
        // The peak comes from the uncarved bass, so carving lowers the relative level instead of
        // shifting its reference.
        peak = std::max (peak, b0 * b0 + k * k);
    }
    peak = 10.0 * std::log10 (std::max (peak, 1e-30));
    for (int j = 0; j < kDisplayPoints; ++j)
    {
        const double k = std::max (kickMaxPrevious[(size_t) j], kickMaxCurrent[(size_t) j]);
        const double b = std::max ((double) bass.peak * bass.linear[j], 1e-30);
        const double carved = 10.0 * b * std::exp (-carveDepthDb * weights[(size_t) j] * (std::log (10.0) / 20.0));
        const double sum = 10.0 * std::log10 (std::max (carved * carved + k * k, 1e-30));
        // Masking is 3.01 dB for equal levels and near 0 when one dominates; a sum 7.5 dB under
        // the peak gets a relative level of 0.5.
        masking[(size_t) j] = (float) (sum - db (std::max (carved, k)));
        relativeLevel[(size_t) j] = (float) std::clamp ((sum - peak) / 15.0 + 1.0, 0.0, 1.0);
    }
}
} // namespace Thudlantern::Curve
