/*
 * Adds up the samples of consecutive quiet blocks on a usable sidechain and flags silence once
 * they reach the limit set by prepare().
 */
#include "Engine/SidechainSilenceCounter.h"

#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr double kSilenceSeconds = 3.0;
} // namespace

void SidechainSilenceCounter::prepare (double sampleRate) noexcept
{
    silenceLimit = static_cast<int64_t> (std::ceil (kSilenceSeconds * sampleRate));
    count = 0;
    silent = false;
}

void SidechainSilenceCounter::processBlock (bool usable, float blockPeak, int numSamples) noexcept
{
    // The negated comparison makes a NaN peak count as quiet.
    if (! usable)
        count = 0;
    else if (! (blockPeak >= kSignalFloor))
        count += numSamples;
    else
        count = 0;

    silent = silenceLimit > 0 && count >= silenceLimit;
}
} // namespace Thudlantern
