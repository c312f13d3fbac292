#pragma once

// A processor playing a bass with a kick on the sidechain, one 1/60 s block per displayed frame,
// with a detection asked for, so the displays have live spectra, a carve and meters to draw. The
// window benchmarks and the window's repaint tests run their frames on it.

#include "Processor/ThudlanternProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"
#include "Analysis/Root/SimulatedClock.h"

#include <chrono>
#include <thread>

namespace Thudlantern::Testing
{
class RunningRender
{
public:
    static constexpr int kBlock = 800; // 1/60 s at 48 kHz

    RunningRender()
    {
        processor.setBusesLayout (makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
        processor.setRateAndBufferSizeDetails (48000.0, kBlock);
        processor.prepareToPlay (48000.0, kBlock);
        processor.getPositions().startRequestedDetection();
    }
    ~RunningRender() { processor.releaseResources(); }

    // One frame's worth of audio, then a moment for the analyser threads to keep up.
    void frame()
    {
        Synthetic::bassUnderKicks (block, n, kBlock);
        n += kBlock;
        processor.processBlock (block, midi);
        clock.advance (17);
        processor.getRootCalibrator().timerCallback();
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }

    SimulatedClock clock;
    ThudlanternProcessor processor { clock.function(), juce::File() };

private:
    juce::AudioBuffer<float> block { 4, kBlock };
    juce::MidiBuffer midi;
    long n = 0;
};
} // namespace Thudlantern::Testing
