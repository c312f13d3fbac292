/*
 * Measures the sidechain's peak and joins two judgements on each block: the copy detector says
 * whether the sidechain is usable, and the silence counter turns that verdict and the peak into a
 * running silent time.
 */
#include "Engine/SidechainMonitor.h"

#include "Engine/Simd.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
// A NaN sample never wins: both paths keep the old peak when compared with NaN.
float largestMagnitude (const float* const* channels, int numChannels, int numSamples) noexcept
{
    // With no channels or no samples the peak stays 0, which counts as silence on a usable
    // sidechain.
    float peak = 0.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        const float* x = channels[c];
        int i = 0;

#if THUDLANTERN_HAS_SSE
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 peaks = _mm_setzero_ps();
        for (; i + 4 <= numSamples; i += 4)
            peaks = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (x + i), absMask), peaks);

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, peaks);
        for (const float lane : lanes)
            peak = std::max (peak, lane);
#endif

        // Takes the zero to three samples left over from the vector loop, or the whole channel
        // without SSE.
        for (; i < numSamples; ++i)
            peak = std::max (peak, std::abs (x[i]));
    }

    return peak;
}
} // namespace

bool SidechainMonitor::processBlock (const float* const* main, int mainChannels, const float* const* sidechain, int sidechainChannels,
                                     int numSamples) noexcept
{
    const bool usable = copyDetector.processBlock (main, mainChannels, sidechain, sidechainChannels, numSamples);
    // Must follow the copy check, because an unusable sidechain restarts the silent time whatever
    // its peak.
    silence.processBlock (usable, largestMagnitude (sidechain, sidechainChannels, numSamples), numSamples);
    return usable;
}
} // namespace Thudlantern
