#pragma once

// A processor playing a bass with a kick on the sidechain, one 1/60 s block per displayed frame,
// with a detection asked for, so the displays have live spectra, a carve and meters to draw.

#include "Processor/ThudlanternProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"
#include "support/SimulatedClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#if ! defined(_WIN32)
#include <time.h>
#endif

namespace Thudlantern::Bench
{
class RunningRender
{
public:
    static constexpr int kBlock = 800; // 1/60 s at 48 kHz

    RunningRender()
    {
        processor.setBusesLayout (Testing::makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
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

    Testing::SimulatedClock clock;
    ThudlanternProcessor processor { clock.function(), juce::File() };

private:
    juce::AudioBuffer<float> block { 4, kBlock };
    juce::MidiBuffer midi;
    long n = 0;
};

// CPU time of the calling thread in milliseconds: on a machine shared with other work it shows
// what a frame costs without the time spent waiting for a core. Where the platform has no
// fine-grained thread clock it is the wall clock.
inline double threadCpuMs()
{
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec * 1000.0 + (double) ts.tv_nsec / 1.0e6;
#else
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

inline double percentile95 (std::vector<double> ms)
{
    std::sort (ms.begin(), ms.end());
    return ms[(size_t) (ms.size() * 95 / 100)];
}
} // namespace Thudlantern::Bench
