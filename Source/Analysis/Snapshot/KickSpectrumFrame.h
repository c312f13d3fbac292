#pragma once

#include "Analysis/Spectrum/DisplayAxis.h"

namespace Thudlantern
{
// Still spectrum of one captured kick, on the display axis.
struct KickSpectrumFrame
{
    float bins[kDisplayPoints]; // magnitude divided by peak: the largest value is 1
    float peak;                 // largest interpolated magnitude before division, never below 1e-9
    bool valid;                 // false for an empty or cleared snapshot
};

// The peak of a real capture: at least the floor of the computation, and at most what a sidechain
// far beyond full scale gives at the highest rate (the detector's +20 dB, a Hann-windowed 0.3 s at
// 384 kHz: under 6e5 at full scale; this leaves 45 dB above that).
inline constexpr float kSmallestSnapshotPeak = 1.0e-9f;
inline constexpr float kLargestSnapshotPeak = 1.0e8f;

// Whether the frame's numbers are ones a capture can give: a peak within the bounds above and
// every bin between 0 and 1. Anything else (a damaged project, a hand-edited preset, absurd input)
// would scale every later kick curve by nonsense, or make the reference peak infinite.
bool holdsPlausibleValues (const KickSpectrumFrame& frame) noexcept;
} // namespace Thudlantern
