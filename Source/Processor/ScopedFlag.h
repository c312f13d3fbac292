#pragma once

#include <atomic>

namespace Thudlantern
{
// Raises a guard flag for the lifetime of a scope and puts back what it found, so an early return
// or a nested use can never leave a listener guard standing or drop it too soon.
class ScopedFlag
{
public:
    explicit ScopedFlag (std::atomic<bool>& flagToRaise) noexcept : flag (flagToRaise), previous (flagToRaise.exchange (true)) {}
    ~ScopedFlag() { flag.store (previous); }

    ScopedFlag (const ScopedFlag&) = delete;
    ScopedFlag& operator= (const ScopedFlag&) = delete;

private:
    std::atomic<bool>& flag;
    const bool previous;
};
} // namespace Thudlantern
