#pragma once

namespace Thudlantern::Testing
{
// Counts what the calling thread asks of the C heap (malloc, calloc, realloc and the aligned
// forms) and how many mutexes it locks while the probe is alive. Together with the
// AllocationCounter (operator new) it catches JUCE's HeapBlock and AudioBuffer growth and any
// CriticalSection or std::mutex, in our code and in a plug-in bundle loaded into the test.
//
// The counting functions replace the C library's in the binary that links RealtimeProbe.cpp
// (glibc only). Under a sanitizer, whose runtime replaces the same functions, the heap or the lock
// count is not kept and reads 0: watchesHeap() and watchesLocks() say which.
class RealtimeProbe
{
public:
    RealtimeProbe();
    ~RealtimeProbe();
    RealtimeProbe (const RealtimeProbe&) = delete;
    RealtimeProbe& operator= (const RealtimeProbe&) = delete;

    int heapCalls() const;
    int locks() const;

    static bool watchesHeap();
    static bool watchesLocks();

private:
    const bool wasWatching;
    const int heapAtStart, locksAtStart;
};
} // namespace Thudlantern::Testing
