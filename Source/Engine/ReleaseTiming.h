#pragma once

namespace Thudlantern
{
// Tempo for release sync: the host's when it gives a positive one, else the
// last tempo we saw, else 120 BPM. `lastTempo` (audio thread) keeps the result
// so a host that drops its play head mid-song does not change the release.
double resolveTempo (bool hostGivesTempo, double hostBpm, double& lastTempo) noexcept;

// Release time of note division `divisionIndex` (1/16, 1/16T, 1/16D, 1/8,
// 1/8T, 1/8D) at `tempoBpm`, in ms; indices beyond the table take its ends.
float syncedReleaseMs (double tempoBpm, int divisionIndex) noexcept;
} // namespace Thudlantern
