#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Thudlantern
{
// A millisecond counter that moves only when told, so the root calibrator's timing runs on
// simulated time in the offline tools (a render runs faster than the clock), the tests and the
// benchmarks. Copies of function() share the time, so the calibrator can hold one (it reads it
// from the audio thread too) while the caller moves it.
class SimulatedClock
{
public:
    // 0 means "no block yet" to the calibrator, so time starts later.
    explicit SimulatedClock (std::uint32_t startMs = 1) : time (std::make_shared<std::atomic<std::uint32_t>> (startMs)) {}

    std::uint32_t now() const noexcept { return time->load(); }
    void set (std::uint32_t ms) noexcept { time->store (ms); }
    void advance (std::uint32_t ms) noexcept { time->fetch_add (ms); }

    std::function<std::uint32_t()> function() const
    {
        return [shared = time] { return shared->load(); };
    }

private:
    std::shared_ptr<std::atomic<std::uint32_t>> time;
};
} // namespace Thudlantern
