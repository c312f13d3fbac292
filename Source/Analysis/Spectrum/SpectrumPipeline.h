#pragma once

#include "Analysis/Spectrum/AntiAliasLowPass.h"
#include "Analysis/Spectrum/DisplayAxis.h"
#include "Analysis/Spectrum/LiveSpectrumFrame.h"
#include "Analysis/Spectrum/SpectrumGeometry.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace Thudlantern
{
// The analyser thread's work without the thread: filter and decimate incoming
// samples into a ring holding the last analysis window, and turn that window
// into a smoothed display-axis frame. Not thread-safe; its owner serialises
// prepare() against everything else.
class SpectrumPipeline
{
public:
    SpectrumPipeline();

    // Allocates the FFT and buffers for the rate and forgets all audio seen so far.
    void prepare (double sampleRate);

    // Filters, decimates and stores count samples. No allocation.
    void consume (const float* samples, int count) noexcept;

    // A full window is held and at least one hop of new samples arrived since the last frame.
    bool frameDue() const noexcept;

    // Analyses the current window into frame, including secondsSinceLast, and
    // starts counting new samples afresh. No allocation.
    void computeFrame (LiveSpectrumFrame& frame) noexcept;

    const SpectrumGeometry& geometry() const noexcept { return geo; }
    bool isPrepared() const noexcept { return fft != nullptr; }

private:
    void buildMapping();

    SpectrumGeometry geo;
    int decimationCounter = 0;
    AntiAliasLowPass antiAlias;

    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> fftBuffer; // 2 × fftSize: the transform works in place, interleaved re/im
    std::vector<float> power;     // fftSize / 2
    std::vector<float> window;    // Hann, windowLength
    std::vector<float> ring;      // last windowLength decimated samples
    int ringWrite = 0, ringFill = 0, newSamples = 0;

    // Display point → FFT bin: linear interpolation between binLow and binHigh.
    int binLow[kDisplayPoints] {};
    int binHigh[kDisplayPoints] {};
    float binFrac[kDisplayPoints] {};

    float scratchA[kDisplayPoints] {};
    float scratchB[kDisplayPoints] {};
    const int smoothingRadius;
};
} // namespace Thudlantern
