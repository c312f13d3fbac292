/*
 * Turns each full window's peaks into a headroom figure in dB, or NaN when the window does not
 * qualify.
 */
#include "Engine/HeadroomMeter.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr double kWindowSeconds = 4.0;
} // namespace

void HeadroomMeter::prepare (double sampleRate) noexcept
{
    windowSamples = std::max<int64_t> (static_cast<int64_t> (std::llround (kWindowSeconds * sampleRate)), 1);
    windowCount = 0;
    peaks = {};
    enabled = armed = true;
    hasPrevious = false;
    published = std::numeric_limits<float>::quiet_NaN();
}

void HeadroomMeter::closeWindow() noexcept
{
    const bool valid = enabled && peaks.sidechainMean >= kSignalFloor && peaks.dry >= kSignalFloor
                       && peaks.dryPlusKick > 0.0f && peaks.wetPlusKick > 0.0f;

    if (valid)
    {
        // Positive when the carve lowers the peak: 1.0 against 0.5 gives about 6 dB.
        float db = 20.0f * std::log10 (peaks.dryPlusKick / peaks.wetPlusKick);

        // Half-way smoothing keeps the display from jumping window to window.
        if (hasPrevious)
            db = previousDb + 0.5f * (db - previousDb);

        // Keeps the smoothed value, so raw readings of 6, 2 and 2 dB publish 6, 4 and 3.
        previousDb = db;
        hasPrevious = true;
        published = db;
    }
    else
    {
        // The next valid window then starts afresh, unblended with readings from before the gap.
        hasPrevious = false;
        published = std::numeric_limits<float>::quiet_NaN();
    }

    windowCount = 0;
    peaks = {};
    enabled = armed;
}
} // namespace Thudlantern
