/*
 * Finds the steadiest stretch of a pitch track by trying each good frame as a start and extending
 * the run until a bad frame or too wide a pitch span ends it. The longest run is kept, and its
 * frequencies are then averaged into one pitch.
 */
#include "Analysis/Root/StableSegment.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
bool isGoodFrame (const PitchFrame& frame) noexcept
{
    return frame.rms >= StableSegment::kMinRms && frame.clarityDb >= StableSegment::kMinClarityDb && !frame.unreliable;
}

StableSegment findStableSegment (const std::vector<PitchFrame>& frames)
{
    StableSegment segment;
    const int count = static_cast<int> (frames.size());
    int bestLength = 0;
    int bestFirst = 0;

    for (int i = 0; i < count; ++i)
    {
        if (!isGoodFrame (frames[static_cast<size_t> (i)]))
            continue;

        double lowest = frames[static_cast<size_t> (i)].cents;
        double highest = lowest;

        for (int j = i; j < count; ++j)
        {
            const auto& frame = frames[static_cast<size_t> (j)];

            if (!isGoodFrame (frame))
                break;

            lowest = std::min (lowest, frame.cents);
            highest = std::max (highest, frame.cents);

            // The span can only grow as frames join, so no longer run from this start can fit. A
            // later start may still do better, since it drops the early frames.
            if (highest - lowest > StableSegment::kMaxSpanCents)
                break;

            // Strictly longer, so a later run of equal length doesn't replace the earlier one.
            if (j - i + 1 > bestLength)
            {
                bestLength = j - i + 1;
                bestFirst = i;
            }
        }
    }

    if (bestLength < StableSegment::kMinFrames)
        return segment;

    segment.found = true;
    segment.firstFrame = bestFirst;
    segment.lastFrame = bestFirst + bestLength - 1;

    double log2Sum = 0.0;
    double lowestHz = frames[static_cast<size_t> (bestFirst)].frequency;
    double highestHz = lowestHz;

    for (int i = segment.firstFrame; i <= segment.lastFrame; ++i)
    {
        const double f = frames[static_cast<size_t> (i)].frequency;
        // Averaging logarithms gives the middle in pitch: 50 and 200 Hz would average to 100, not
        // 125.
        log2Sum += std::log2 (f);
        lowestHz = std::min (lowestHz, f);
        highestHz = std::max (highestHz, f);
    }

    // The clamp only guards against rounding in exp/log putting the mean outside the run.
    segment.frequency = std::clamp (std::exp2 (log2Sum / bestLength), lowestHz, highestHz);
    return segment;
}
} // namespace Thudlantern
