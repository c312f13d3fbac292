#pragma once

#include "Engine/PeakCoefficients.h"

#include <cstdint>

namespace Thudlantern
{
// Coefficients of the full bell and the quarter-gain cascade bells for the
// current gain. Frequency and Q only change between blocks and both channels
// use the same gain, so a new set is needed only when a gain factor actually
// changes. Audio thread only.
class CarveCoefficientCache
{
public:
    // Lane layout of lanes(): full, full, quarter, quarter, so a stereo
    // kernel can run the full bell and the first cascade stage of both
    // channels in one 4-wide step.
    static constexpr int kFullLane = 0;
    static constexpr int kQuarterLane = 2;

    // Block start: new rate, frequency or Q; the next update recomputes.
    void setup (double sampleRate, float frequencyHz, float q) noexcept
    {
        maker.setup (sampleRate, frequencyHz, q);
        valid = false;
    }

    // Full and quarter gain factors of the next sample (peakGainFactor of
    // gainDb and of gainDb / 4); returns true when the coefficients changed.
    bool updateFactors (float fullFactor, float quarterFactor) noexcept
    {
        if (valid && fullFactor == lastFullFactor && quarterFactor == lastQuarterFactor)
            return false;

        const float factors[4] = { fullFactor, fullFactor, quarterFactor, quarterFactor };
        maker.makeLanes (factors, sets);
        lastFullFactor = fullFactor;
        lastQuarterFactor = quarterFactor;
        unity = fullFactor == 1.0f && quarterFactor == 1.0f;
        valid = true;
        ++changes;
        return true;
    }

    BiquadCoefficients full() const noexcept { return sets.lane (kFullLane); }
    BiquadCoefficients quarter() const noexcept { return sets.lane (kQuarterLane); }
    const PeakCoefficientLanes& lanes() const noexcept { return sets; }

    // Both sets come from a gain factor of exactly 1.
    bool isUnity() const noexcept { return unity; }

    // Counts recomputations; lets a test see that resting gains cost nothing.
    uint64_t recomputations() const noexcept { return changes; }

private:
    PeakCoefficientMaker maker;
    PeakCoefficientLanes sets;
    float lastFullFactor = 1.0f;
    float lastQuarterFactor = 1.0f;
    bool unity = true;
    bool valid = false;
    uint64_t changes = 0;
};
} // namespace Thudlantern
