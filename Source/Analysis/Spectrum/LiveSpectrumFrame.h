#pragma once

#include "Analysis/Spectrum/DisplayAxis.h"

namespace Thudlantern
{
// One result of a live analyser, on the display axis.
struct LiveSpectrumFrame
{
    float magnitudes[kDisplayPoints]; // smoothed linear magnitude times the analyser's gain
    float peak;                       // largest magnitude, never below 1e-9
    float level;                      // largest |sample| in the analysed (filtered, decimated) window
    double secondsSinceLast;          // new decimated samples since the previous frame, in seconds
    bool valid;                       // false in a slot never written
};

// Whether a frame heard anything: below this level its spectrum is the analyser's noise floor.
inline bool carriesSound (const LiveSpectrumFrame& frame) noexcept { return frame.valid && frame.level >= 0.001f; }
} // namespace Thudlantern
