#pragma once

namespace Thudlantern
{
// Searches on display-axis arrays (2048 values, one per display point).

// Frequency of the largest value between lowHz and highHz, refined between
// points by a parabola through the neighbours, clamped to [lowHz, highHz].
// Among equal maxima the lowest point wins.
double strongestFrequency (const float* bins, double lowHz, double highHz) noexcept;

// Whether the level at hz stands at least minDb above the levels
// halfWidthCents below and above it (both, each clamped to the axis).
bool isClearPeak (const float* bins, double hz, double minDb, double halfWidthCents) noexcept;
} // namespace Thudlantern
