/*
 * Converts between note divisions and milliseconds at a tempo, with nearestDivision() inverting
 * divisionToMs() by trial, so both share its fallback tempo.
 */
#include "Editor/Timing/SyncDivision.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
double usableTempo (double publishedBpm) noexcept { return std::isfinite (publishedBpm) && publishedBpm > 0.0 ? publishedBpm : 120.0; }

float divisionToMs (int index, double bpm) noexcept
{
    const auto i = (size_t) std::clamp (index, 0, (int) kDivisionBeats.size() - 1);
    // A beat lasts 60 / bpm seconds: index 3 (0.5 beats) at 120 bpm gives 0.5 * 0.5 * 1000 = 250
    // ms.
    return (float) (kDivisionBeats[i] * (60.0 / usableTempo (bpm)) * 1000.0);
}

int nearestDivision (float ms, double bpm) noexcept
{
    int best = 0;
    float bestDistance = std::abs (divisionToMs (0, bpm) - ms);
    // The table is not sorted by length, so the whole of it is searched.
    for (int i = 1; i < (int) kDivisionBeats.size(); ++i)
    {
        const float d = std::abs (divisionToMs (i, bpm) - ms);
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
} // namespace Thudlantern
