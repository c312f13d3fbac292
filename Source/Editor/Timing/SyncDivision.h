#pragma once

#include <array>

namespace Thudlantern
{
// Release-sync note values, indexed by the "releaseSyncDivision" choice (0 … 5).
inline constexpr std::array<const char*, 6> kDivisionNames { "1/16", "1/16t", "1/16d", "1/8", "1/8t", "1/8d" };

// The tempo the editor converts with: the one the audio thread published with its last block, so
// the knob, the shape display and the sound agree. A missing or non-positive tempo gives 120.
double usableTempo (double publishedBpm) noexcept;

// Milliseconds of a division at a tempo, as the engine releases over it; the index is clamped to
// the table.
float divisionToMs (int index, double bpm) noexcept;

// The division closest to a time at a tempo; on a tie the lower index wins.
int nearestDivision (float ms, double bpm) noexcept;
} // namespace Thudlantern
