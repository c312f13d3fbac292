#pragma once

#include "Engine/PeakCoefficients.h"

#include <cmath>

namespace Thudlantern
{
// Single-precision transposed direct form II section. The expression order is
// part of the contract: the carve is compared sample for sample with the
// framework's filter, so do not "simplify" it.
struct BiquadState
{
    float s1 = 0.0f;
    float s2 = 0.0f;

    float process (float x, const BiquadCoefficients& c) noexcept
    {
        const float y = (c.b0 * x) + s1;
        s1 = (c.b1 * x) - (c.a1 * y) + s2;
        s2 = (c.b2 * x) - (c.a2 * y);
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }
    bool isAtRest() const noexcept { return s1 == 0.0f && s2 == 0.0f; }
};
} // namespace Thudlantern
