#include "Analysis/Root/TrackingRate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Thudlantern
{
namespace
{
constexpr double kPi = 3.14159265358979323846264338327950288;

// Modified Bessel function of the first kind, order 0, from its power series; the terms shrink
// fast enough for the window's arguments (beta is about 10).
double besselI0 (double x) noexcept
{
    const double quarterSquare = 0.25 * x * x;
    double term = 1.0;
    double sum = 1.0;

    for (int k = 1; k < 500 && term > 1.0e-17 * sum; ++k)
    {
        term *= quarterSquare / (static_cast<double> (k) * static_cast<double> (k));
        sum += term;
    }

    return sum;
}
} // namespace

int TrackingRate::decimationFactor (double sampleRate) noexcept
{
    if (! (sampleRate > kHighestHz))
        return 1;

    const double factor = std::ceil (sampleRate / kHighestHz);
    return factor < static_cast<double> (std::numeric_limits<int>::max()) ? static_cast<int> (factor)
                                                                           : std::numeric_limits<int>::max();
}

std::vector<double> TrackingRate::decimationFilter (int factor)
{
    if (factor <= 1)
        return { 1.0 };

    // Frequencies as fractions of the capture's rate. Everything from the tracked band's Nyquist
    // up folds when every factor-th sample is kept, so that is where the stopband starts.
    const double stopband = 0.5 / factor;
    const double passband = kPassbandShare * stopband;
    const double cutoff = 0.5 * (passband + stopband);
    const double transition = stopband - passband;

    // Kaiser's estimates of the window's shape and the order for this attenuation and transition.
    const double beta = 0.1102 * (kStopbandDb - 8.7);
    int order = static_cast<int> (std::ceil ((kStopbandDb - 7.95) / (2.285 * 2.0 * kPi * transition)));
    order += order % 2; // even order, odd length: the delay is a whole number of samples
    const int half = order / 2;

    std::vector<double> taps (static_cast<size_t> (order + 1));
    const double windowScale = 1.0 / besselI0 (beta);
    double sum = 0.0;

    // Each tap is computed once and mirrored, so the symmetry that makes the phase linear is exact.
    for (int i = 0; i <= half; ++i)
    {
        const double ideal = i == 0 ? 2.0 * cutoff : std::sin (2.0 * kPi * cutoff * i) / (kPi * i);
        const double r = static_cast<double> (i) / half;
        const double tap = ideal * besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) * windowScale;
        taps[static_cast<size_t> (half + i)] = tap;
        taps[static_cast<size_t> (half - i)] = tap;
        sum += i == 0 ? tap : 2.0 * tap;
    }

    for (auto& tap : taps)
        tap /= sum;

    return taps;
}

std::vector<float> TrackingRate::decimate (const float* samples, int numSamples, int factor)
{
    if (samples == nullptr || numSamples <= 0 || factor < 1)
        return {};

    const int count = numSamples / factor;

    if (count == 0)
        return {};

    const auto taps = decimationFilter (factor);
    const int length = static_cast<int> (taps.size());
    const int half = length / 2;
    std::vector<float> out (static_cast<size_t> (count));

    for (int j = 0; j < count; ++j)
    {
        // Tap k meets sample centre - half + k; the taps that fall outside the capture meet silence.
        const int centre = j * factor;
        const int first = std::max (0, half - centre);
        const int end = std::min (length, numSamples - centre + half);
        const int offset = centre - half;
        const double* h = taps.data();

        // Four sums side by side keep the adder busy; their order does not matter at this precision.
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        int k = first;

        for (; k + 4 <= end; k += 4)
        {
            s0 += h[k] * samples[offset + k];
            s1 += h[k + 1] * samples[offset + k + 1];
            s2 += h[k + 2] * samples[offset + k + 2];
            s3 += h[k + 3] * samples[offset + k + 3];
        }

        for (; k < end; ++k)
            s0 += h[k] * samples[offset + k];

        out[static_cast<size_t> (j)] = static_cast<float> ((s0 + s1) + (s2 + s3));
    }

    return out;
}
} // namespace Thudlantern
