#pragma once

namespace Thudlantern
{
// Three passes of a moving average approximate a Gaussian of about 1/8 octave
// (full width at half maximum) on the display axis, cheaply enough to run on
// every live frame.

// Radius of the moving average for that Gaussian, in display points (18).
int boxSmoothingRadius() noexcept;

// One pass over a display-axis array: out[i] is the mean of in[i-r … i+r],
// with the end values repeated beyond the edges. r = 0 copies. in and out
// must not overlap.
void boxSmoothPass (const float* in, float* out, int radius) noexcept;
} // namespace Thudlantern
