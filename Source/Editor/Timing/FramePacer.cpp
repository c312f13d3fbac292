#include "Editor/Timing/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
int FramePacer::divisor() const
{
    if (count == 0)
        return 1;

    std::array<double, kIntervals> sorted {};
    std::copy_n (intervals.begin(), count, sorted.begin());
    std::sort (sorted.begin(), sorted.begin() + count);
    const double median = sorted[(size_t) (count / 2)];
    // Halves round up: a 90 Hz screen (1.5) draws every second blank. Timestamps that differ in the
    // last bits must not tip exactly 1.5 below the half, hence the tiny allowance.
    return std::max (1, (int) std::lround ((1.0 / median) / 60.0 + 1e-9));
}

bool FramePacer::shouldRenderFrame (double timestampSeconds)
{
    if (hasLast && timestampSeconds == lastTimestamp)
        return lastDecision;

    if (hasLast)
    {
        const double d = timestampSeconds - lastTimestamp;
        if (d >= kShortestInterval && d <= kLongestInterval)
        {
            intervals[(size_t) writeIndex] = d;
            writeIndex = (writeIndex + 1) % kIntervals;
            count = std::min (count + 1, kIntervals);
        }
    }
    hasLast = true;
    lastTimestamp = timestampSeconds;

    const int n = divisor();
    ++frameCounter;
    lastDecision = frameCounter >= n;
    if (lastDecision)
        frameCounter = 0;
    return lastDecision;
}

VBlankDispatcher::VBlankDispatcher (Clock clockToUse) : clock (std::move (clockToUse)) {}

int VBlankDispatcher::add (Listener listener)
{
    listeners.emplace_back (nextHandle, std::move (listener));
    return nextHandle++;
}

void VBlankDispatcher::remove (int handle)
{
    listeners.erase (std::remove_if (listeners.begin(), listeners.end(), [handle] (const auto& l) { return l.first == handle; }),
                     listeners.end());
}

void VBlankDispatcher::blank() { blankAt (clock()); }

void VBlankDispatcher::blankAt (double timestampSeconds)
{
    // A copy: a display may close itself from its frame.
    const auto current = listeners;
    for (const auto& l : current)
        l.second (timestampSeconds);
}
} // namespace Thudlantern
