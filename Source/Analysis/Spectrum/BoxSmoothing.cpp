#include "Analysis/Spectrum/BoxSmoothing.h"

#include "Analysis/Spectrum/DisplayAxis.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
    constexpr double kSmoothingOctaves = 0.05308306437914048; // Gaussian σ in octaves
} // namespace

int boxSmoothingRadius() noexcept
{
    const double sigmaPoints = (kDisplayPoints - 1) / displayOctaves() * kSmoothingOctaves;
    // Three box passes of width 2r + 1 have variance 3 × ((2r + 1)² − 1) / 12 = σ².
    const int radius = (int) std::lround ((std::sqrt (4.0 * sigmaPoints * sigmaPoints + 1.0) - 1.0) / 2.0);
    return radius < 1 ? 0 : radius;
}

void boxSmoothPass (const float* in, float* out, int radius) noexcept
{
    if (radius <= 0)
    {
        std::copy (in, in + kDisplayPoints, out);
        return;
    }

    auto at = [in] (int j) { return (double) in[std::clamp (j, 0, kDisplayPoints - 1)]; };
    const double scale = 1.0 / (2 * radius + 1);

    // Accumulated in double: a float running sum drifts over 2048 add/subtract steps.
    double sum = 0.0;
    for (int j = -radius; j <= radius; ++j)
        sum += at (j);

    for (int i = 0; i < kDisplayPoints; ++i)
    {
        out[i] = (float) (sum * scale);
        sum += at (i + radius + 1) - at (i - radius);
    }
}
} // namespace Thudlantern
