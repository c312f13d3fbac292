#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace Thudlantern
{
struct SpectralPeakEstimate
{
    double clarityDb = 0.0;     // peak magnitude over the mean of the other bins of the band
    bool atEdge = false;        // the peak sits on a band edge and the tone may lie outside
    int peakBin = 0;            // first bin with the largest magnitude in the band
    double peakFrequency = 0.0; // parabolic refinement of peakBin in Hz
};

// Clarity of the tone of one Hann-windowed frame and whether its strongest partial between
// 30 Hz and 120 Hz is trustworthy, from a zero-padded power-of-two FFT. Owned by one thread at
// a time; its buffer is made once in the constructor, and the FFT is the process's shared one.
class SpectralPeak
{
public:
    static constexpr double kLowestHz = 30.0;
    static constexpr double kHighestHz = 120.0;

    SpectralPeak (int frameLength, double sampleRate);

    int fftSize() const noexcept { return size; }
    int lowBin() const noexcept { return lo; }
    int highBin() const noexcept { return hi; }

    // windowed: frameLength samples, already multiplied by the Hann window.
    SpectralPeakEstimate estimate (const float* windowed) noexcept;

private:
    double magnitude (int bin) const noexcept;

    int frameLength;
    int size;
    double binWidth;
    int lo;
    int hi;
    std::shared_ptr<const juce::dsp::FFT> fft;
    std::vector<float> buffer; // 2 * size floats, as the real-only transform needs
};
} // namespace Thudlantern
