#pragma once

#include "Analysis/Snapshot/KickSpectrumFrame.h"

namespace Thudlantern
{
// Unsmoothed spectrum of the first 0.3 s of a captured kick on the display
// axis, normalised to its peak. Invalid when fewer than 8 samples are given.
// Allocates its FFT and buffers: worker threads only.
KickSpectrumFrame computeKickSpectrum (const float* samples, int count, double sampleRate);
} // namespace Thudlantern
