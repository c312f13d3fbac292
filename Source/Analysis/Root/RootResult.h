#pragma once

#include "Analysis/Root/CalibrationResultForUI.h"
#include "Analysis/Root/PitchTracker.h"

#include <optional>
#include <vector>

namespace Thudlantern
{
// How sure the detection is of a stable segment with this pitch spread and mean clarity, in
// percent, rounded half away from zero.
int rootConfidence (double spreadCents, double meanClarityDb) noexcept;

// Share of the frame-to-frame pitch steps that go the way the whole track goes (0 to 1); 0 when
// the track has fewer than two frames or ends where it started.
double glideFraction (const std::vector<PitchFrame>& frames) noexcept;

// The detection outcome of a pitch track. strongestFrequency is the kick spectrum's strongest
// frequency when a valid snapshot exists; failures then carry it as a fallback position.
CalibrationResultForUI rootResultFromTrack (const PitchTrack& track,
                                            std::optional<double> strongestFrequency = std::nullopt);
} // namespace Thudlantern
