/*
 * Reduces the start of a kick to normalised magnitudes on the logarithmic display axis. The
 * samples are windowed, zero-padded and transformed, then the linear FFT bins are interpolated at
 * each display point and divided by the largest result. Scratch buffers persist between calls, so
 * one analyser must not run compute() concurrently.
 */
#include "Analysis/Snapshot/KickSpectrum.h"
#include "Analysis/Spectrum/SharedTables.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace Thudlantern
{
namespace
{
constexpr double kWindowSeconds = 0.3;
constexpr int kMinSamples = 8;
constexpr double kPeakFloor = 1.0e-9;
} // namespace

bool holdsPlausibleValues (const KickSpectrumFrame& frame) noexcept
{
    // Written as "within" so that a NaN, which compares false, fails too.
    if (! (frame.peak >= kSmallestSnapshotPeak && frame.peak <= kLargestSnapshotPeak))
        return false;
    return std::all_of (std::begin (frame.bins), std::end (frame.bins), [] (float v) { return v >= 0.0f && v <= 1.0f; });
}

KickSpectrumAnalyser::KickSpectrumAnalyser() = default;
KickSpectrumAnalyser::~KickSpectrumAnalyser() = default;

void KickSpectrumAnalyser::resize (int windowLength)
{
    if (windowLength == length)
        return;

    // Picks the smallest power of two that holds the window: 14400 samples at 48 kHz give order
    // 14, a 16384-point FFT and 32768 floats of buffer.
    length = windowLength;
    order = 1;
    while ((1 << order) < length)
        ++order;
    fft = sharedFft (order);
    window = sharedHannWindow (length);
    buffer.assign ((size_t) (2 << order), 0.0f);
    magnitude.resize ((size_t) (1 << (order - 1)));
}

KickSpectrumFrame computeKickSpectrum (const float* samples, int count, double sampleRate)
{
    return KickSpectrumAnalyser().compute (samples, count, sampleRate);
}

KickSpectrumFrame KickSpectrumAnalyser::compute (const float* samples, int count, double sampleRate)
{
    KickSpectrumFrame frame {};
    const int n = std::min (count, std::max (kMinSamples, (int) (sampleRate * kWindowSeconds)));

    if (n < kMinSamples || samples == nullptr)
        return frame;

    resize (n);
    const int size = 1 << order;

    // The buffer still holds the previous transform's output; clearing it also supplies the zero
    // padding after sample n.
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    for (int k = 0; k < n; ++k)
        buffer[(size_t) k] = (*window)[(size_t) k] * samples[k];

    fft->performRealOnlyForwardTransform (buffer.data(), true);

    const int half = size / 2;
    for (int k = 0; k < half; ++k)
    {
        const double re = buffer[(size_t) (2 * k)];
        const double im = buffer[(size_t) (2 * k + 1)];
        magnitude[(size_t) k] = std::sqrt (re * re + im * im);
    }

    const double binWidth = sampleRate / size;
    const int top = half - 1;
    double values[kDisplayPoints];
    double peak = kPeakFloor;

    for (int i = 0; i < kDisplayPoints; ++i)
    {
        // At 48 kHz bins are about 2.93 Hz apart, so 12 Hz falls at p = 4.096 and blends 90.4 % of
        // bin 4 with 9.6 % of bin 5.
        const double p = std::clamp (displayFrequency (i) / binWidth, 0.0, (double) top);
        const int lo = (int) std::floor (p);
        const int hi = std::min (lo + 1, top);
        const double t = p - lo;
        values[i] = (1.0 - t) * magnitude[(size_t) lo] + t * magnitude[(size_t) hi];
        // The floor keeps silence from dividing by zero: it yields a valid frame with all bins 0.
        // A NaN never replaces the peak here, but stays in its bin and fails the final check.
        peak = std::max (peak, values[i]);
    }

    for (int i = 0; i < kDisplayPoints; ++i)
        frame.bins[i] = (float) (values[i] / peak);

    frame.peak = (float) peak;
    frame.valid = true;
    // A sidechain of absurd level gives numbers no saved state could bring back.
    if (! holdsPlausibleValues (frame))
        return KickSpectrumFrame {};
    return frame;
}
} // namespace Thudlantern
