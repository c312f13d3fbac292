#pragma once

#include "Analysis/Root/PitchTracker.h"

#include <vector>

namespace Thudlantern
{
// The longest run of trustworthy frames whose pitch stays within a narrow band: the kick's
// settled tail, whose pitch is the root.
struct StableSegment
{
    static constexpr double kMinRms = 0.005;
    static constexpr double kMinClarityDb = 15.0;
    static constexpr double kMaxSpanCents = 30.0;
    static constexpr int kMinFrames = 5;

    bool found = false;
    int firstFrame = 0;
    int lastFrame = -1;
    double frequency = 0.0; // geometric mean of the run's frequencies, 0 when none was found
};

// A frame counts when it is loud enough, clearly tonal and neither estimator hit its range edge.
bool isGoodFrame (const PitchFrame& frame) noexcept;

// Among equally long runs the earliest wins.
StableSegment findStableSegment (const std::vector<PitchFrame>& frames);
} // namespace Thudlantern
