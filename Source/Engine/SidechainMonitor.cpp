/*
 * Takes the copy detector's verdict on a block, then passes it with the sidechain's peak to the
 * silence counter.
 */
#include "Engine/SidechainMonitor.h"

#include "Engine/Simd.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
// A NaN sample never wins (raisePeak keeps the old peak in both lane types).
float largestMagnitude (const float* const* channels, int numChannels, int numSamples) noexcept
{
    float peak = 0.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        const float* x = channels[c];
        int i = 0;

#if THUDLANTERN_HAS_SSE
        Float4 peaks;
        for (; i + Float4::kLanes <= numSamples; i += Float4::kLanes)
            peaks = raisePeak (peaks, Float4::load (x + i));
        peak = std::max (peak, largestLane (peaks));
#endif

        // Seeded with the peak so far, so the remainder can only raise it and the result carries
        // over between channels.
        Float1 rest (peak);
        for (; i < numSamples; ++i)
            rest = raisePeak (rest, Float1::load (x + i));
        peak = rest.v;
    }

    return peak;
}
} // namespace

bool SidechainMonitor::processBlock (const float* const* main, int mainChannels, const float* const* sidechain, int sidechainChannels,
                                     int numSamples) noexcept
{
    const bool usable = copyDetector.processBlock (main, mainChannels, sidechain, sidechainChannels, numSamples);
    // With no sidechain channels the peak loop never runs and yields 0, so a null sidechain is not
    // read there.
    silence.processBlock (usable, largestMagnitude (sidechain, sidechainChannels, numSamples), numSamples);
    return usable;
}
} // namespace Thudlantern
