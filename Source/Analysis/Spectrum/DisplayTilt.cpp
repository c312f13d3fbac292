/*
 * Computes the display tilt in decibels and caches its linear form in a table, so weighing a frame
 * costs one multiplication per point.
 */
#include "Analysis/Spectrum/DisplayTilt.h"

#include "Analysis/Spectrum/DisplayAxis.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Thudlantern
{
namespace
{
    // The axis starts at 12 Hz, one fifth of 60 Hz, so this offset puts 0 dB at 60 Hz and about
    // -9.3 dB at point 0.
    const double log2OneFifth = std::log2 (0.2);
    constexpr double kDbToNeper = 0.11512925464970229; // ln(10) / 20

    // The analyser threads weigh a whole frame every 10 ms; the weights never change.
    const std::array<double, kDisplayPoints>& tiltWeights()
    {
        // Built once on first use, with thread-safe initialisation, since several threads may ask
        // for it.
        static const auto weights = []
        {
            std::array<double, kDisplayPoints> w {};
            for (int i = 0; i < kDisplayPoints; ++i)
                w[(size_t) i] = std::exp (displayTiltDb (i) * kDbToNeper);
            return w;
        }();
        return weights;
    }
} // namespace

double displayTiltDb (int point) noexcept
{
    return 4.0 * ((double) point / (kDisplayPoints - 1) * displayOctaves() + log2OneFifth);
}

double displayTiltWeight (int point) noexcept
{
    return tiltWeights()[(size_t) point];
}

double tiltWeightedPeak (const float* values) noexcept
{
    const auto& weights = tiltWeights();
    double peak = (double) values[0] * weights[0];

    for (int i = 1; i < kDisplayPoints; ++i)
        peak = std::max (peak, (double) values[i] * weights[(size_t) i]);

    return peak;
}
} // namespace Thudlantern
