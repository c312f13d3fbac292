/*
 * Both conversions are left to ReleaseSync, and the nearest-division search measures with the same
 * lengths.
 */
#include "Editor/Timing/SyncDivision.h"

#include "Processor/ReleaseSync.h"

#include <cmath>

namespace Thudlantern
{
double usableTempo (double publishedBpm) noexcept { return ReleaseSync::usableTempo (publishedBpm); }

float divisionToMs (int index, double bpm) noexcept { return ReleaseSync::divisionMs (index, bpm); }

int nearestDivision (float ms, double bpm) noexcept
{
    // All entries are compared because the table is not sorted by length. 300 ms at 120 BPM gives
    // "1/8", 50 ms away.
    int best = 0;
    float bestDistance = std::abs (divisionToMs (0, bpm) - ms);
    for (int i = 1; i < (int) kDivisionNames.size(); ++i)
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
