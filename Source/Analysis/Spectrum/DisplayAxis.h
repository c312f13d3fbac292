#pragma once

namespace Thudlantern
{
// Every spectrum and curve of the plug-in is sampled on one logarithmic axis
// from 12 Hz to 650 Hz, so that kick, bass and carve line up point for point.
constexpr int kDisplayPoints = 2048;
constexpr double kDisplayLowHz = 12.0;
constexpr double kDisplayHighHz = 650.0;
// All axis conversions derive from this one ratio so they agree to the last bit.
constexpr double kDisplayRatio = 650.0 / 12.0;

// Frequency in Hz of a (possibly fractional) display point.
double displayFrequency (double point) noexcept;

// Fractional display point of a frequency in Hz; not clamped.
double displayPosition (double hz) noexcept;

// log2 of kDisplayRatio, computed once.
double displayOctaves() noexcept;
} // namespace Thudlantern
