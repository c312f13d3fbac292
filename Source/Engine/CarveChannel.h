#pragma once

#include "Engine/Biquad.h"

#include <array>

namespace Thudlantern
{
// The carve of one bass channel: one bell with the full gain, and four bells
// with a quarter of the gain in dB each, blended by slope. Same depth at the
// centre; the cascade has steeper skirts. Audio thread only.
class CarveChannel
{
public:
    static constexpr int kCascadeStages = 4;

    void reset() noexcept;

    // `unityGain`: both coefficient sets come from a gain factor of exactly 1.
    // A unity bell at rest has nothing to add (p = 0), so the dry sample
    // passes bit for bit without the filters' work (depth 0 must null against
    // the input, −0 and a stray NaN included).
    float process (float x, const BiquadCoefficients& fullCoefficients, const BiquadCoefficients& quarterCoefficients, float slope,
                   bool unityGain) noexcept
    {
        if (unityGain && isAtRest())
        {
            lastFull = lastCascade = x;
            return x;
        }

        lastFull = full.process (x, fullCoefficients);

        float y = x;
        for (auto& stage : cascade)
            y = stage.process (y, quarterCoefficients);

        lastCascade = y;
        return (1.0f - slope) * lastFull + slope * lastCascade;
    }

    // After a block: a NaN or infinity from the input lives on in the filter
    // state, so the channel starts the next block from zero.
    void recoverIfNonFinite() noexcept;

    bool isAtRest() const noexcept;
    float lastFullOutput() const noexcept { return lastFull; }
    float lastCascadeOutput() const noexcept { return lastCascade; }

private:
    friend class StereoCarve; // runs both channels' filters in vector lanes

    float lastFull = 0.0f;
    float lastCascade = 0.0f;
    BiquadState full;
    std::array<BiquadState, kCascadeStages> cascade;
};
} // namespace Thudlantern
