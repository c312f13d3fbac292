#pragma once

#include "Analysis/Spectrum/BassCoverFrame.h"
#include "Analysis/Spectrum/LiveSpectrumFrame.h"

namespace Thudlantern
{
// Turns live bass frames into drawable curves. The curve is scaled against a
// held, slowly decaying tilt-weighted peak rather than each frame's own peak,
// so the bass curve does not pump with every note.
class BassCoverShaper
{
public:
    void reset() noexcept { heldWeightedPeak = 0.0f; }

    // Fills cover from frame and updates the held peak.
    void shape (const LiveSpectrumFrame& frame, BassCoverFrame& cover) noexcept;

    float getHeldWeightedPeak() const noexcept { return heldWeightedPeak; }

private:
    float heldWeightedPeak = 0.0f; // owned by whichever thread calls shape()
};
} // namespace Thudlantern
