#pragma once

#include "Analysis/Snapshot/KickSpectrumFrame.h"

#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace Thudlantern
{
// computeKickSpectrum for a caller that analyses capture after capture: the FFT, its window and
// the buffers are kept for the next capture of the same length, which is nearly always the case
// (one rate, a full 0.3 s); the FFT and the window are the process's shared ones. Allocates when
// the length changes: worker threads only.
class KickSpectrumAnalyser
{
public:
    KickSpectrumAnalyser();
    ~KickSpectrumAnalyser();

    KickSpectrumFrame compute (const float* samples, int count, double sampleRate);

private:
    void resize (int windowLength);

    int length = 0, order = 0;
    std::shared_ptr<const juce::dsp::FFT> fft;
    std::shared_ptr<const std::vector<float>> window;
    std::vector<float> buffer;
    std::vector<double> magnitude;
};

// Unsmoothed spectrum of the first 0.3 s of a captured kick on the display
// axis, normalised to its peak. Invalid when fewer than 8 samples are given.
// Allocates its FFT and buffers: worker threads only.
KickSpectrumFrame computeKickSpectrum (const float* samples, int count, double sampleRate);
} // namespace Thudlantern
