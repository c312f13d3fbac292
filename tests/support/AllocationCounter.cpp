/*
 * Replaces the global new and delete with malloc and free, and counts the calls to new on threads
 * where a counter is alive. The running total is per thread and is not reset; a counter reports
 * the growth since its construction, so it must be read on the thread that made it.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;

void* countedAllocate (std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc (0) may return null, which would pass for a failure here.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAllocate (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAllocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

namespace Thudlantern::Testing
{
// Counters may nest: the inner one's allocations also count for the outer, and its end leaves
// counting on.
AllocationCounter::AllocationCounter() : wasCounting (counting), countAtStart (allocations) { counting = true; }
AllocationCounter::~AllocationCounter() { counting = wasCounting; }
int AllocationCounter::count() const { return allocations - countAtStart; }
} // namespace Thudlantern::Testing

void* operator new (std::size_t size) { return countedAllocate (size); }
void* operator new[] (std::size_t size) { return countedAllocate (size); }
void* operator new (std::size_t size, const std::nothrow_t& tag) noexcept { return countedAllocate (size, tag); }
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return countedAllocate (size, tag); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
