#include "Analysis/Snapshot/SpectralPeak.h"
#include "Analysis/Spectrum/SharedTables.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr double kMagnitudeFloor = 1.0e-9;

int powerOfTwoOrder (int atLeast) noexcept
{
    int order = 1;

    while ((1 << order) < atLeast)
        ++order;

    return order;
}
} // namespace

SpectralPeak::SpectralPeak (int frameLengthToUse, double sampleRate) : frameLength (frameLengthToUse)
{
    const int order = powerOfTwoOrder (std::max (frameLength, 2));
    size = 1 << order;
    binWidth = sampleRate / static_cast<double> (size);
    lo = std::max (1, static_cast<int> (std::floor (kLowestHz / binWidth)));
    hi = std::min (static_cast<int> (std::ceil (kHighestHz / binWidth)), size / 2);
    fft = sharedFft (order);
    buffer.resize (static_cast<size_t> (2 * size));
}

double SpectralPeak::magnitude (int bin) const noexcept
{
    // Bins past the Nyquist bin are not computed; they count as silent.
    if (bin < 0 || bin > size / 2)
        return 0.0;

    const double re = buffer[static_cast<size_t> (2 * bin)];
    const double im = buffer[static_cast<size_t> (2 * bin + 1)];
    return std::sqrt (re * re + im * im);
}

SpectralPeakEstimate SpectralPeak::estimate (const float* windowed) noexcept
{
    SpectralPeakEstimate result;

    std::copy (windowed, windowed + frameLength, buffer.begin());
    std::fill (buffer.begin() + frameLength, buffer.end(), 0.0f);
    fft->performRealOnlyForwardTransform (buffer.data(), true);

    // A band too narrow to hold a bin (only at absurdly low rates) has no peak to judge.
    if (lo > hi)
        return result;

    int peak = lo;
    double largest = -1.0;
    double sum = 0.0;
    int count = 0;

    for (int k = lo; k <= hi; ++k)
    {
        const double m = magnitude (k);
        sum += m;
        ++count;

        if (m > largest)
        {
            largest = m;
            peak = k;
        }
    }

    const double othersMean = count > 1 ? std::max ((sum - largest) / (count - 1), kMagnitudeFloor) : kMagnitudeFloor;
    result.clarityDb = 20.0 * std::log10 (std::max (largest, kMagnitudeFloor) / othersMean);

    const double below = magnitude (peak - 1);
    const double above = magnitude (peak + 1);
    const double curvature = below - 2.0 * largest + above;
    const double offset =
        std::abs (curvature) > 1.0e-12 ? std::clamp (0.5 * (below - above) / curvature, -0.5, 0.5) : 0.0;
    const double frequency = (peak + offset) * binWidth;

    result.peakBin = peak;
    result.peakFrequency = frequency;

    // A peak on the band edge is a tone inside the band only when the refined frequency stays
    // inside and the spectrum falls away beyond the edge; otherwise the real peak lies outside.
    if (peak == lo || peak == hi)
    {
        const int outside = peak == lo ? peak - 1 : peak + 1;
        const bool outsideInRange = outside >= 0 && outside <= size / 2;
        result.atEdge =
            frequency < kLowestHz || frequency > kHighestHz || (outsideInRange && magnitude (outside) >= largest);
    }

    return result;
}
} // namespace Thudlantern
