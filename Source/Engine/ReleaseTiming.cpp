/*
 * Turns the tempo and a note division into a release time, or passes the release parameter
 * through; the caller keeps the remembered tempo and sync state between calls.
 */
#include "Engine/ReleaseTiming.h"

#include <algorithm>
#include <array>

namespace Thudlantern
{
namespace
{
constexpr double kDefaultTempoBpm = 120.0;
constexpr float kSyncedReleaseMinMs = 1.0f;
constexpr float kSyncedReleaseMaxMs = 10000.0f;
// In quarter-note beats: a triplet is 2/3 and a dotted note 3/2 of the straight one before it.
constexpr std::array<double, 6> kDivisionBeats { 0.25, 1.0 / 6.0, 0.375, 0.5, 1.0 / 3.0, 0.75 };
} // namespace

double resolveTempo (bool hostGivesTempo, double hostBpm, double& lastTempo) noexcept
{
    double tempo = (hostGivesTempo && hostBpm > 0.0) ? hostBpm : lastTempo;

    // Written negated so that a NaN `lastTempo` also falls back.
    if (! (tempo > 0.0))
        tempo = kDefaultTempoBpm;

    lastTempo = tempo;
    return tempo;
}

float syncedReleaseMs (double tempoBpm, int divisionIndex) noexcept
{
    const auto index = static_cast<size_t> (std::clamp (divisionIndex, 0, static_cast<int> (kDivisionBeats.size()) - 1));
    // At 120 BPM, index 3 gives 0.5 × 0.5 s = 250 ms.
    return static_cast<float> (kDivisionBeats[index] * (60.0 / tempoBpm) * 1000.0);
}

ReleaseDecision resolveRelease (bool syncOn, bool& lastSyncOn, double tempoBpm, int divisionIndex,
                                float releaseParameterMs, float releaseRangeMin, float releaseRangeMax) noexcept
{
    ReleaseDecision decision { releaseParameterMs, false };

    if (syncOn)
    {
        decision.releaseMs = std::clamp (syncedReleaseMs (tempoBpm, divisionIndex), kSyncedReleaseMinMs, kSyncedReleaseMaxMs);
    }
    else if (lastSyncOn)
    {
        // Clamped to the parameter's own range, because this value gets written to it.
        decision.releaseMs = std::clamp (syncedReleaseMs (tempoBpm, divisionIndex), releaseRangeMin, releaseRangeMax);
        decision.writeReleaseParameter = true;
    }

    // Updated last: the branch above needs the previous state, and the write request then lasts
    // one call.
    lastSyncOn = syncOn;
    return decision;
}
} // namespace Thudlantern
