#pragma once

namespace Thudlantern::Testing
{
// Counts the heap allocations the calling thread makes while it is alive. The global allocation
// functions of a binary that uses it are replaced by counting ones (AllocationCounter.cpp); other
// threads' allocations, and this thread's outside a counter, pass through uncounted.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    int count() const;

private:
    const bool wasCounting;
    const int countAtStart;
};
} // namespace Thudlantern::Testing
