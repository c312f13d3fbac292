/*
 * Maps points to hertz exponentially and back logarithmically, with point 0 at 12 Hz and point
 * 2047 at 650 Hz.
 */
#include "Analysis/Spectrum/DisplayAxis.h"

#include <cmath>

namespace Thudlantern
{
namespace
{
    const double lnRatio = std::log (kDisplayRatio);
    const double log2Ratio = std::log2 (kDisplayRatio);
    constexpr double kLastPoint = kDisplayPoints - 1;
} // namespace

double displayFrequency (double point) noexcept
{
    return kDisplayLowHz * std::pow (kDisplayRatio, point / kLastPoint);
}

// Zero hertz gives minus infinity and negative input gives NaN.
double displayPosition (double hz) noexcept
{
    return std::log (hz / kDisplayLowHz) / lnRatio * kLastPoint;
}

double displayOctaves() noexcept
{
    return log2Ratio;
}
} // namespace Thudlantern
