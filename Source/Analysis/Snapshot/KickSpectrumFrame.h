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
} // namespace Thudlantern
