/*
 * Turns a stream of samples into spectrum frames on the display axis. prepare() sizes the buffers
 * and must come first; consume() then low-pass filters, keeps one sample per decimation step and
 * writes it to a ring. Once frameDue() reports a full ring and enough new samples, computeFrame()
 * windows the ring, transforms it, maps FFT bins to display points, smooths and scales the result,
 * and restarts the count of new samples.
 */
#include "Analysis/Spectrum/SpectrumPipeline.h"

#include "Analysis/Spectrum/BoxSmoothing.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
    constexpr int kSmoothingPasses = 3;
    constexpr float kPeakFloor = 1.0e-9f;
} // namespace

SpectrumPipeline::SpectrumPipeline()
    : smoothingRadius (boxSmoothingRadius())
{
}

void SpectrumPipeline::prepare (double sampleRate)
{
    geo = spectrumGeometryFor (sampleRate);
    decimationCounter = 0;
    antiAlias.design (sampleRate);

    fft = std::make_unique<juce::dsp::FFT> (geo.fftOrder);
    fftBuffer.assign ((size_t) (2 * geo.fftSize), 0.0f);
    power.assign ((size_t) (geo.fftSize / 2), 0.0f);

    window.resize ((size_t) geo.windowLength);
    for (int n = 0; n < geo.windowLength; ++n)
        window[(size_t) n] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * n / (geo.windowLength - 1)));

    ring.assign ((size_t) geo.windowLength, 0.0f);
    ringWrite = ringFill = newSamples = 0;
    buildMapping();
}

void SpectrumPipeline::buildMapping()
{
    const double binWidth = geo.decimatedRate / geo.fftSize;
    const int top = geo.fftSize / 2 - 1;

    for (int i = 0; i < kDisplayPoints; ++i)
    {
        // At 48 kHz a bin is 4000 / 2048, about 1.95 Hz, so 55 Hz gives b of about 28.16: bins 28
        // and 29, with 0.16 of the weight on 29. At the top bin both indices coincide, which keeps
        // the lookup inside power.
        const double b = std::clamp (displayFrequency (i) / binWidth, 0.0, (double) top);
        binLow[i] = (int) std::floor (b);
        binHigh[i] = std::min (binLow[i] + 1, top);
        binFrac[i] = (float) (b - binLow[i]);
    }
}

void SpectrumPipeline::consume (const float* samples, int count) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        // Every sample runs through the filter: its state must see the full-rate signal.
        const float filtered = antiAlias.process (samples[n]);

        if (++decimationCounter < geo.decimation)
            continue;

        decimationCounter = 0;
        ring[(size_t) ringWrite] = filtered;
        ringWrite = (ringWrite + 1) % geo.windowLength;
        ringFill = std::min (ringFill + 1, geo.windowLength);
        ++newSamples;
    }
}

bool SpectrumPipeline::frameDue() const noexcept
{
    return isPrepared() && ringFill == geo.windowLength && newSamples >= geo.hop;
}

void SpectrumPipeline::computeFrame (LiveSpectrumFrame& frame) noexcept
{
    const int length = geo.windowLength;
    float level = 0.0f;

    // The ring's write position is its oldest sample.
    for (int n = 0; n < length; ++n)
    {
        const float x = ring[(size_t) ((ringWrite + n) % length)];
        level = std::max (level, std::abs (x));
        fftBuffer[(size_t) n] = x * window[(size_t) n];
    }
    // Clears what the previous in-place transform left behind, so the window is zero-padded up to
    // the FFT size.
    std::fill (fftBuffer.begin() + length, fftBuffer.end(), 0.0f);

    fft->performRealOnlyForwardTransform (fftBuffer.data(), true);

    for (size_t k = 0; k < power.size(); ++k)
    {
        const float re = fftBuffer[2 * k];
        const float im = fftBuffer[2 * k + 1];
        power[k] = re * re + im * im;
    }

    // Interpolating magnitudes rather than powers keeps a peak between two bins from sagging.
    for (int i = 0; i < kDisplayPoints; ++i)
    {
        const float h = std::sqrt (power[(size_t) binLow[i]]) * (1.0f - binFrac[i])
                        + std::sqrt (power[(size_t) binHigh[i]]) * binFrac[i];
        scratchA[i] = h * h;
    }

    // Repeated box passes approach a bell-shaped kernel. They work on squared magnitudes; the root
    // is taken afterwards.
    for (int pass = 0; pass < kSmoothingPasses; ++pass)
    {
        boxSmoothPass (scratchA, scratchB, smoothingRadius);
        std::copy (std::begin (scratchB), std::end (scratchB), std::begin (scratchA));
    }

    float peak = kPeakFloor;
    for (int i = 0; i < kDisplayPoints; ++i)
    {
        frame.magnitudes[i] = std::sqrt (scratchA[i]) * geo.gain;
        peak = std::max (peak, frame.magnitudes[i]);
    }

    frame.peak = peak;
    frame.level = level;
    // The count is in decimated samples, so the reduced rate turns it into seconds: 40 at 4000 Hz
    // is 0.01 s. It has to be read before the reset below.
    frame.secondsSinceLast = newSamples / geo.decimatedRate;
    frame.valid = true;
    newSamples = 0;
}
} // namespace Thudlantern
