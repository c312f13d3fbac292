#pragma once

// Counts heap allocations made by the calling thread while an AllocationCounter is alive. The
// global allocation functions are replaced once, in AnalyserRealtimeTest.cpp; every analysis test
// that checks an audio-thread path for allocations shares that counter through this header.
namespace ThudlanternTest
{
extern thread_local bool countingAllocations;
extern thread_local int allocationCount;

class AllocationCounter
{
public:
    AllocationCounter() { allocationCount = 0; countingAllocations = true; }
    ~AllocationCounter() { countingAllocations = false; }
    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
    int count() const { return allocationCount; }
};
} // namespace ThudlanternTest
