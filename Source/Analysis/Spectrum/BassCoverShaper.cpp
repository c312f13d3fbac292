#include "Analysis/Spectrum/BassCoverShaper.h"

#include "Analysis/Spectrum/DisplayTilt.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
    constexpr float kSilentLevel = 0.001f;
    constexpr double kHeldDecayPerSecond = 0.25;
    constexpr double kFloor = 1.0e-12;
    constexpr double kRangeDb = 40.0;
    constexpr double kHeldHeight = 0.85; // leaves 6 dB of headroom above the held peak
} // namespace

void BassCoverShaper::shape (const LiveSpectrumFrame& frame, BassCoverFrame& cover) noexcept
{
    if (! frame.valid || frame.level < kSilentLevel)
    {
        cover.valid = false;
        return;
    }

    const double decay = std::exp (-kHeldDecayPerSecond * frame.secondsSinceLast);
    const double weighted = tiltWeightedPeak (frame.magnitudes);

    // A frame not above the held peak lets it decay, even when the frame is
    // above the decayed value: the held peak falls smoothly, never in steps.
    if (weighted > heldWeightedPeak)
        heldWeightedPeak = (float) weighted;
    else
        heldWeightedPeak = (float) (heldWeightedPeak * decay);

    const double ref = std::max (kFloor, (double) heldWeightedPeak);
    const float framePeak = (float) std::max (kFloor, (double) frame.peak);

    for (int i = 0; i < kDisplayPoints; ++i)
    {
        const double magnitude = std::max (kFloor, (double) frame.magnitudes[i]);
        const double v = (displayTiltDb (i) + 20.0 * std::log10 (magnitude / ref)) / kRangeDb + kHeldHeight;
        cover.display[i] = v <= 0.0 ? 0.0f : (float) std::min (v, 1.0);
        cover.linear[i] = frame.magnitudes[i] / framePeak;
    }

    cover.peak = framePeak;
    cover.valid = true;
}
} // namespace Thudlantern
