/*
 * Finds and judges peaks on display-axis arrays by converting hertz to points, working on the
 * points and, for the search, converting back. Every position used as an index is clamped to the
 * axis first, so odd frequencies cannot read outside the array.
 */
#include "Analysis/Snapshot/SpectrumSearch.h"

#include "Analysis/Spectrum/DisplayAxis.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
    constexpr int kLastPoint = kDisplayPoints - 1;
    constexpr double kFlatCurvature = 1.0e-9;
    constexpr float kLevelFloor = 1.0e-9f;

    // Out-of-range and non-finite positions (from 0 Hz or NaN inputs) land on the axis ends.
    double clampPosition (double point) noexcept
    {
        // The negated test also catches NaN, which fails every comparison and would pass a plain
        // check for below zero.
        if (! (point >= 0.0))
            return 0.0;
        return std::min (point, (double) kLastPoint);
    }

    int clampPoint (double point) noexcept
    {
        return (int) clampPosition (point);
    }

    double levelDb (const float* bins, int point) noexcept
    {
        return 20.0 * std::log10 ((double) std::max (kLevelFloor, bins[point]));
    }
} // namespace

double strongestFrequency (const float* bins, double lowHz, double highHz) noexcept
{
    // Rounding outwards keeps a band narrower than one point searchable; the final clamp removes
    // the excess.
    const int a = clampPoint (std::floor (displayPosition (lowHz)));
    const int b = clampPoint (std::ceil (displayPosition (highHz)));

    int best = std::min (a, b);
    for (int i = best + 1; i <= std::max (a, b); ++i)
        if (bins[i] > bins[best]) // strictly greater: the lowest of equal maxima wins
            best = i;

    double refined = best;
    if (best >= 1 && best <= kLastPoint - 1)
    {
        const double below = bins[best - 1], centre = bins[best], above = bins[best + 1];
        const double curvature = below - 2.0 * centre + above;
        // Neighbours 0.5 and 0.7 around 1.0 give curvature -0.8 and an offset of 0.125 points. A
        // nearly flat top is left unrefined because the division would be unstable.
        if (std::abs (curvature) > kFlatCurvature)
            refined += std::clamp (0.5 * (below - above) / curvature, -0.5, 0.5);
    }

    return std::clamp (displayFrequency (refined), std::min (lowHz, highHz), std::max (lowHz, highHz));
}

bool isClearPeak (const float* bins, double hz, double minDb, double halfWidthCents) noexcept
{
    const double centre = clampPosition (displayPosition (hz));
    // About 3.38 cents per point, so a half width of 100 cents spans roughly 30 points.
    const double centsPerPoint = 1200.0 * displayOctaves() / kLastPoint;
    const double width = halfWidthCents / centsPerPoint;

    // std::lround rounds halves away from zero.
    const int c = (int) std::lround (centre);
    const int lo = (int) std::lround (clampPosition (centre - width));
    const int hi = (int) std::lround (clampPosition (centre + width));

    const double level = levelDb (bins, c);
    // At an axis end one side can collapse onto the centre; its difference is then 0 dB and any
    // positive minDb fails.
    return level - levelDb (bins, lo) >= minDb && level - levelDb (bins, hi) >= minDb;
}
} // namespace Thudlantern
