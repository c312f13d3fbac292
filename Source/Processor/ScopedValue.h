#pragma once

#include <atomic>

namespace Thudlantern
{
// Sets a guard for the lifetime of a scope and puts back what it found, so an early return or a
// nested use can never leave a listener guard standing or drop it too soon.
template <typename Value> class ScopedValue
{
public:
    ScopedValue (std::atomic<Value>& guardToSet, Value value) noexcept : guard (guardToSet), previous (guardToSet.exchange (value)) {}
    ~ScopedValue() { guard.store (previous); }

    ScopedValue (const ScopedValue&) = delete;
    ScopedValue& operator= (const ScopedValue&) = delete;

private:
    std::atomic<Value>& guard;
    const Value previous;
};
} // namespace Thudlantern
