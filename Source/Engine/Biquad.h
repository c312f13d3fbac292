#pragma once

#include "Engine/PeakCoefficients.h"

#include <cmath>

namespace Thudlantern
{
// Transposed direct form II of a peak filter, in single precision, with its
// two states taken through a fixed change of variables: u1 = s1, u2 = s1 + s2.
// With b0 = 1 + p, a1 = b1 = −2 + sigma + d, a2 = 1 − d, b2 = a2 − p
// (see BiquadCoefficients) and w = y − x, the direct form's
//   y = b0 x + s1;  s1 = b1 x − a1 y + s2;  s2 = b2 x − a2 y
// becomes exactly the steps below. Because the map from (s1, s2) does not
// depend on the coefficients, a gain that changes every sample acts on the
// filter precisely as it does on the direct form; but no step subtracts two
// numbers near 2x any more, so the rounding noise that swamps the direct
// form's low notes at high rates is gone. The expression order is shared
// with the vector kernel (StereoCarve), which must give the same bits; it
// also keeps the state's loop-carried chain four operations long.
struct BiquadState
{
    float u1 = 0.0f;
    float u2 = 0.0f;

    float process (float x, const BiquadCoefficients& c) noexcept
    {
        const float px = c.p * x;
        const float w = px + u1;
        u2 = u2 - c.sigma * w;
        u1 = u2 + ((w + px) - c.d * w);
        return x + w;
    }

    void reset() noexcept { u1 = u2 = 0.0f; }
    bool isAtRest() const noexcept { return u1 == 0.0f && u2 == 0.0f; }
};
} // namespace Thudlantern
