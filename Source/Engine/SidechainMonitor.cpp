#include "Engine/SidechainMonitor.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
float largestMagnitude (const float* const* channels, int numChannels, int numSamples) noexcept
{
    float peak = 0.0f;

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::abs (channels[c][i])); // a NaN sample never wins

    return peak;
}
} // namespace

bool SidechainMonitor::processBlock (const float* const* main, int mainChannels, const float* const* sidechain,
                                     int sidechainChannels, int numSamples, bool sidechainCleared) noexcept
{
    const bool usable = copyDetector.processBlock (main, mainChannels, sidechain, sidechainChannels, numSamples);
    silence.processBlock (usable, sidechainCleared, largestMagnitude (sidechain, sidechainChannels, numSamples), numSamples);
    return usable;
}
} // namespace Thudlantern
