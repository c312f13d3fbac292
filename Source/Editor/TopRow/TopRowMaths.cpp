/*
 * Holds the arithmetic behind the level bars and the headroom readout, free of components: peaks
 * become dB targets, shown values glide after them, and a headroom reading is checked before it is
 * formatted.
 */
#include "Editor/TopRow/TopRowMaths.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern::TopRow
{
namespace
{
float follow (float shown, float target, double dt, double riseMs, double fallMs)
{
    const double tau = target > shown ? riseMs : fallMs;
    // The exponential makes the glide independent of frame rate: with a 25 ms time constant, 25 ms
    // covers about 63% of the distance, in one step or several.
    return shown + (float) (1.0 - std::exp (-dt * 1000.0 / tau)) * (target - shown);
}
} // namespace

float peakToDb (float v) { return v <= 0.0f ? kFloorDb : std::clamp (20.0f * std::log10 (v), kFloorDb, 0.0f); }

// The floor maps to 0 and 0 dB to the full width; -12 dB gives 36 / 48, three quarters.
float barLength (float db, float barWidth) { return (std::clamp (db, kFloorDb, 0.0f) - kFloorDb) / -kFloorDb * barWidth; }

void LevelBars::update (double dt, std::uint32_t nowMs, float kickPeak, float bassPeak, bool sidechainUsable)
{
    dt = std::clamp (dt, 0.0, 0.1);
    if (kickPeak >= 0.0f || bassPeak >= 0.0f)
    {
        // A peak on either side restarts the 200 ms wait for both, and the side without one keeps
        // its target.
        lastLevelMs = nowMs;
        if (kickPeak >= 0.0f)
            kickTarget = peakToDb (kickPeak);
        if (bassPeak >= 0.0f)
            bassTarget = peakToDb (bassPeak);
    }
    else if ((std::uint32_t) (nowMs - lastLevelMs) > 200)
        kickTarget = bassTarget = kFloorDb;

    if (! sidechainUsable)
        kickTarget = kFloorDb;

    // The kick jumps and lingers; the bass swells slowly and lets go at once.
    kickShown = follow (kickShown, kickTarget, dt, 25.0, 450.0);
    bassShown = follow (bassShown, bassTarget, dt, 150.0, 25.0);
}

std::optional<float> headroomValue (const HeadroomInputs& in)
{
    if (in.bypassed || in.sidechainChannelCount <= 0 || in.sidechainIsCopy || in.sidechainSilent || ! in.hostIsPlaying)
        return std::nullopt;
    // The unsigned difference stays right when the millisecond counter wraps.
    if (in.lastProcessMs == 0 || (std::uint32_t) (in.nowMs - in.lastProcessMs) > 500)
        return std::nullopt;
    if (std::isnan (in.headroomDb))
        return std::nullopt;
    return in.headroomDb;
}

juce::String formatHeadroom (std::optional<float> value)
{
    if (! value)
        return juce::String::fromUTF8 ("\xe2\x80\x93");
    // Rounding comes before the sign is chosen, so -0.04 prints as "0.0" and not "-0.0".
    const float x = std::round (*value * 10.0f) / 10.0f;
    if (x == 0.0f)
        return "0.0";
    return (x > 0.0f ? "+" : "") + juce::String (x, 1);
}
} // namespace Thudlantern::TopRow
