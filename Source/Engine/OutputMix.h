#pragma once

#include "Engine/LinearRamp.h"

namespace Thudlantern
{
// Delta and bypass crossfades between the dry bass and the carved bass.
// Audio thread only.
class OutputMix
{
public:
    // The ramp time is held as a float, so its step count is
    // floor(0.019999999552965164 × rate): 881 at 44.1 kHz.
    static constexpr float kRampSeconds = 0.02f;

    struct Gains
    {
        float delta;
        float bypass;
    };

    void prepare (double sampleRate, bool bypassOn, bool deltaOn) noexcept
    {
        bypassRamp.reset (sampleRate, kRampSeconds);
        bypassRamp.setCurrentAndTargetValue (bypassOn ? 1.0f : 0.0f);
        deltaRamp.reset (sampleRate, kRampSeconds);
        deltaRamp.setCurrentAndTargetValue (deltaOn ? 1.0f : 0.0f);
    }

    void setTargets (bool bypassOn, bool deltaOn) noexcept
    {
        bypassRamp.setTargetValue (bypassOn ? 1.0f : 0.0f);
        deltaRamp.setTargetValue (deltaOn ? 1.0f : 0.0f);
    }

    // Advances both ramps by one sample; shared by all channels.
    Gains next() noexcept
    {
        const float delta = deltaRamp.getNextValue();
        return { delta, bypassRamp.getNextValue() };
    }

    // Delta listens to what the carve removes; bypass fades either to dry.
    static float mix (float dry, float wet, Gains g) noexcept { return mix<float> (dry, wet, g.delta, g.bypass); }

    // The same formula for one sample or a vector of them (see Simd.h). Kept
    // whole even while both gains rest at 0 or 1: the formula then still
    // turns a −0 into +0 and a non-finite dry sample into NaN, so a shortcut
    // to a plain copy would change the output.
    template <typename T>
    static T mix (T dry, T wet, T delta, T bypass) noexcept
    {
        return ((dry - wet) * delta + (T (1.0f) - delta) * wet) * (T (1.0f) - bypass) + dry * bypass;
    }

    bool isRamping() const noexcept { return bypassRamp.isSmoothing() || deltaRamp.isSmoothing(); }

    // What next() returns while neither ramp moves.
    Gains restingGains() const noexcept { return { deltaRamp.getTargetValue(), bypassRamp.getTargetValue() }; }

    const LinearRamp& bypass() const noexcept { return bypassRamp; }
    const LinearRamp& delta() const noexcept { return deltaRamp; }

private:
    LinearRamp bypassRamp;
    LinearRamp deltaRamp;
};
} // namespace Thudlantern
