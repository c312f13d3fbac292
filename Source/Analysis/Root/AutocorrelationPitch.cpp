#include "Analysis/Root/AutocorrelationPitch.h"

#include "Analysis/Root/LagSums.h"

#include <algorithm>

namespace Thudlantern
{
AutocorrelationPitch::AutocorrelationPitch (int frameLengthToUse, double sampleRateToUse)
    : frameLength (frameLengthToUse), sampleRate (sampleRateToUse),
      // Lag 0 is no period: below 120 Hz sample rate the range starts at 1.
      shortestLag (std::max (1, static_cast<int> (sampleRateToUse / kHighestHz))),
      longestLag (std::min (frameLengthToUse - 1, static_cast<int> (sampleRateToUse / kLowestHz))),
      frame (static_cast<size_t> (std::max (frameLengthToUse, 0))),
      sums (static_cast<size_t> (std::max (longestLag - shortestLag + 1, 0)))
{
}

AutocorrelationEstimate AutocorrelationPitch::estimate (const float* windowed) noexcept
{
    AutocorrelationEstimate result;

    if (shortestLag > longestLag)
        return result;

    // float to double is exact and so is the product of two widened floats: only the order of
    // the additions could change a sum, and lagSums keeps it.
    std::copy (windowed, windowed + frameLength, frame.begin());
    lagSums (frame.data(), frameLength, shortestLag, longestLag, sums.data());

    double best = -1.0;
    int bestLag = shortestLag;

    for (int lag = shortestLag; lag <= longestLag; ++lag)
    {
        const double r = sums[static_cast<size_t> (lag - shortestLag)] / static_cast<double> (frameLength - lag);

        // Strictly larger: on a tie the shorter lag keeps the win.
        if (r > best)
        {
            best = r;
            bestLag = lag;
        }
    }

    result.lag = bestLag;
    result.frequency = sampleRate / static_cast<double> (bestLag);
    result.atEdge = bestLag == shortestLag || bestLag == longestLag;
    return result;
}
} // namespace Thudlantern
