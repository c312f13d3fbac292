// Counts heap allocations made by the calling thread while a flag is raised.
// This file is the only one in the analysis tests that replaces the global
// allocation functions (other tests reach the counter through
// AllocationCounter.h); the flag is thread-local, so allocations of the
// analyser threads (and of every other test) pass through uncounted.
#include "AllocationCounter.h"
#include "Analysis/BassCoverAnalyzer.h"
#include "Analysis/LiveSpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace ThudlanternTest
{
thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;
} // namespace ThudlanternTest

namespace
{
void* countedAllocate (std::size_t size)
{
    if (ThudlanternTest::countingAllocations)
        ++ThudlanternTest::allocationCount;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return countedAllocate (size); }
void* operator new[] (std::size_t size) { return countedAllocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
using namespace Thudlantern;
using ThudlanternTest::AllocationCounter;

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
    kick->activeViewers = 1;
    bass->analyser.activeViewers = 1;
    kick->prepare (48000.0);
    bass->prepare (48000.0);

    // Capture by reference only: the function objects are built before counting starts.
    std::function<void (float)> pushKick = [&] (float x) { kick->pushSample (x); };
    std::function<void (float)> pushBass = [&] (float x) { bass->pushSample (x); };
    std::function<void (float)> pushIdle = [&] (float x) { idle->pushSample (x); };

    AllocationCounter counter;
    pushThreeSeconds (pushKick, 48000.0);
    pushThreeSeconds (pushBass, 48000.0);
    pushThreeSeconds (pushIdle, 48000.0);
    EXPECT_EQ (counter.count(), 0);
}
} // namespace
