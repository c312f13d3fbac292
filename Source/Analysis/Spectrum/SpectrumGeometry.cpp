/*
 * Derives the sizes of the live analysis from the sample rate alone, each step building on the one
 * before.
 */
#include "Analysis/Spectrum/SpectrumGeometry.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
    constexpr double kTargetRate = 4000.0;
    constexpr double kWindowSeconds = 0.3;
    constexpr double kHopSeconds = 0.01;
    constexpr int kMinWindow = 8;
} // namespace

SpectrumGeometry spectrumGeometryFor (double sampleRate) noexcept
{
    SpectrumGeometry g;
    g.decimation = (int) std::floor (sampleRate / kTargetRate);
    // A rate below 4000 Hz floors to 0, which the next division could not take.
    if (g.decimation < 2)
        g.decimation = 1;

    // At 44100 Hz the decimation is 11, giving about 4009 Hz, a window of 1202, a hop of 40, a
    // gain of about 11 and an FFT of 2048.
    g.decimatedRate = sampleRate / g.decimation;
    g.windowLength = std::max (kMinWindow, (int) (g.decimatedRate * kWindowSeconds));
    g.hop = std::max (1, (int) std::lround (g.decimatedRate * kHopSeconds));

    const int fullRateWindow = std::max (kMinWindow, (int) (sampleRate * kWindowSeconds));
    g.gain = (float) ((double) fullRateWindow / g.windowLength);

    g.fftOrder = 1;
    while ((1 << g.fftOrder) < g.windowLength)
        ++g.fftOrder;
    g.fftSize = 1 << g.fftOrder;
    return g;
}
} // namespace Thudlantern
