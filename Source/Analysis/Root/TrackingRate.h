#pragma once

#include <vector>

namespace Thudlantern
{
// The rate the pitch tracker works at. Its autocorrelation costs grow with the square of the rate
// (lags times products per lag) while the kick's root lies between 30 and 120 Hz, so a capture
// made above 48 kHz is low-passed and decimated first: its cost then stays that of 48 kHz, and the
// same shared worker is not held up for seconds at 384 kHz. Captures at 48 kHz and below are
// tracked as they are.
struct TrackingRate
{
    static constexpr double kHighestHz = 48000.0;

    // Stopband attenuation of the decimation filter: a full-scale tone in the folding band ends
    // below the quietest frame the tracker still counts (rms 0.005 is -46 dB) by more than 50 dB.
    static constexpr double kStopbandDb = 100.0;
    // The filter passes without loss up to this share of the tracked band's Nyquist and reaches
    // its stopband at that Nyquist. A kick's root and the partials that shape its autocorrelation
    // sit far below either edge; a narrower transition would only lengthen the filter.
    static constexpr double kPassbandShare = 0.5;

    // M = ceil(sampleRate / 48000) above 48 kHz (so 96 kHz and 192 kHz are tracked at 48 kHz,
    // 88.2 kHz at 44.1 kHz, 64 kHz at 32 kHz), 1 at and below it. Absurd rates give a factor no
    // capture can fill.
    static int decimationFactor (double sampleRate) noexcept;

    // Linear-phase low-pass for decimating by `factor`: an odd number of symmetric taps (so the
    // delay is a whole number of samples, half the length less one half) with unit gain at 0 Hz.
    // Kaiser-windowed sinc with the passband and stopband above, relative to the capture's rate.
    static std::vector<double> decimationFilter (int factor);

    // The capture low-passed and decimated by `factor`: sample j is the filter centred on
    // samples[j * factor], so it keeps the capture's time axis (no delay); samples outside the
    // capture count as silence. numSamples / factor samples: each covers `factor` whole samples.
    // Allocates; worker threads only.
    static std::vector<float> decimate (const float* samples, int numSamples, int factor);
};
} // namespace Thudlantern
