// The analysers' audio-thread side never allocates. The counter sees only this thread, so the
// analyser threads' own allocations pass uncounted.
#include "Analysis/Spectrum/BassCoverAnalyzer.h"
#include "Analysis/Spectrum/LiveSpectrumAnalyzer.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace
{
using namespace Thudlantern;
using Thudlantern::Testing::AllocationCounter;

TEST (AnalyserRealtime, CounterSeesAllocationsOnThisThread)
{
    AllocationCounter counter;
    auto probe = std::make_unique<int> (1);
    EXPECT_EQ (counter.count(), 1);
}

// Three seconds of audio: more than the FIFO holds, so the drop path runs too
// when the analyser thread falls behind or is not running at all.
void pushThreeSeconds (const std::function<void (float)>& push, double sampleRate)
{
    const int count = (int) (3.0 * sampleRate);
    for (int n = 0; n < count; ++n)
        push (0.5f * (float) std::sin (0.01 * n));
}

TEST (AnalyserRealtime, PushingNeverAllocates)
{
    auto kick = std::make_unique<LiveSpectrumAnalyzer> ("test kick");
    auto bass = std::make_unique<BassCoverAnalyzer>();
    auto idle = std::make_unique<LiveSpectrumAnalyzer> ("never prepared");
    kick->addViewer();
    bass->analyser.addViewer();
    kick->prepare (48000.0);
    bass->prepare (48000.0);

    // Capture by reference only: the function objects are built before counting starts.
    std::function<void (float)> pushKick = [&] (float x) { kick->pushSample (x); };
    std::function<void (float)> pushBass = [&] (float x) { bass->pushSample (x); };
    std::function<void (float)> pushIdle = [&] (float x) { idle->pushSample (x); };

    // The audio thread hands over whole blocks; a run of 300 crosses the FIFO's block edges.
    float run[300] {};
    std::function<void (float)> pushKickRuns = [&, fill = 0] (float x) mutable
    {
        run[fill++] = x;
        if (fill == 300)
            kick->pushSamples (run, std::exchange (fill, 0));
    };

    AllocationCounter counter;
    pushThreeSeconds (pushKick, 48000.0);
    pushThreeSeconds (pushBass, 48000.0);
    pushThreeSeconds (pushIdle, 48000.0);
    pushThreeSeconds (pushKickRuns, 48000.0);
    EXPECT_EQ (counter.count(), 0);
}
} // namespace
