#pragma once

namespace Thudlantern
{
// Spectra are drawn tilted by +4 dB per octave around 60 Hz, so a kick's
// falling spectrum reads flat-ish and the bass and kick curves share a slope.

// Tilt in dB at a display point: 0 dB at 60 Hz.
double displayTiltDb (int point) noexcept;

// Linear weight of the tilt at a display point.
double displayTiltWeight (int point) noexcept;

// Largest values[i] times the tilt weight of point i, over all display points.
double tiltWeightedPeak (const float* values) noexcept;
} // namespace Thudlantern
