#pragma once

namespace Thudlantern
{
// Tempo for release sync: the host's when it gives a positive one, else the
// last tempo we saw, else 120 BPM. `lastTempo` (audio thread) keeps the result
// so a host that drops its play head mid-song does not change the release.
double resolveTempo (bool hostGivesTempo, double hostBpm, double& lastTempo) noexcept;

// Release time of note division `divisionIndex` (1/16, 1/16T, 1/16D, 1/8,
// 1/8T, 1/8D) at `tempoBpm`, in ms.
float syncedReleaseMs (double tempoBpm, int divisionIndex) noexcept;

struct ReleaseDecision
{
    float releaseMs;
    // Sync was just switched off: the release knob should take over the last
    // synced time, so the caller writes it to the release parameter.
    bool writeReleaseParameter;
};

// `lastSyncOn` (audio thread) remembers the previous block's sync state.
ReleaseDecision resolveRelease (bool syncOn, bool& lastSyncOn, double tempoBpm, int divisionIndex,
                                float releaseParameterMs, float releaseRangeMin, float releaseRangeMax) noexcept;
} // namespace Thudlantern
