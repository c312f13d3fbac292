#pragma once

namespace Thudlantern
{
// Sizes of a live analyser at one sample rate: decimate to about 4 kHz,
// analyse a 0.3 s Hann window every 10 ms.
struct SpectrumGeometry
{
    int decimation = 1;
    double decimatedRate = 44100.0;
    int windowLength = 0;
    int hop = 0;
    int fftSize = 0;
    int fftOrder = 0;
    // Scales the decimated window's magnitudes to those of a 0.3 s window at
    // the full rate, so live spectra and the kick snapshot share one scale.
    float gain = 1.0f;
};

SpectrumGeometry spectrumGeometryFor (double sampleRate) noexcept;
} // namespace Thudlantern
