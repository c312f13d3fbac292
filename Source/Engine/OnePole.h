#pragma once

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
// Coefficient c of a one-pole smoother y = (1 - c)·x + c·y whose time constant
// is `seconds`. `minimumSamples` keeps c finite when the time constant is
// shorter than the sample period (c then tends to 0: no smoothing).
inline float onePoleCoefficient (double seconds, double sampleRate, double minimumSamples) noexcept
{
    return static_cast<float> (std::exp (-1.0 / std::max (seconds * sampleRate, minimumSamples)));
}
} // namespace Thudlantern
