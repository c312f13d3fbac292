#pragma once

#include <cmath>

namespace Thudlantern
{
// Linear parameter ramp with the framework's linear smoothed value semantics
// (step count floor(seconds × rate), the step recomputed on every new target,
// the target hit exactly on the last step), so a crossfade sounds the same
// whichever side of the plug-in runs it. Audio thread only.
class LinearRamp
{
public:
    void reset (double sampleRate, double rampLengthSeconds) noexcept
    {
        reset (static_cast<int> (std::floor (rampLengthSeconds * sampleRate)));
    }

    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (float newValue) noexcept
    {
        target = current = newValue;
        countdown = 0;
    }

    void setTargetValue (float newValue) noexcept
    {
        if (newValue == target)
            return;

        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (newValue);
            return;
        }

        target = newValue;
        countdown = stepsToTarget;
        step = (target - current) / static_cast<float> (countdown);
    }

    float getNextValue() noexcept
    {
        if (! isSmoothing())
            return target;

        --countdown;

        if (isSmoothing())
            current += step;
        else
            current = target;

        return current;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }
    int getStepsToTarget() const noexcept { return stepsToTarget; }

private:
    float current = 0.0f;
    float target = 0.0f;
    int countdown = 0;
    float step = 0.0f;
    int stepsToTarget = 0;
};
} // namespace Thudlantern
