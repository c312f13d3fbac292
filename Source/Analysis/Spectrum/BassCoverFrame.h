#pragma once

#include "Analysis/Spectrum/DisplayAxis.h"

namespace Thudlantern
{
// Ready-to-draw bass curve, on the display axis.
struct BassCoverFrame
{
    float display[kDisplayPoints]; // curve height 0 … 1
    float linear[kDisplayPoints];  // source magnitude divided by the source peak
    float peak;                    // source peak, never below 1e-12
    bool valid;                    // false when there was no usable bass signal
};
} // namespace Thudlantern
