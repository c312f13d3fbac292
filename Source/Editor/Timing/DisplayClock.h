#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace Thudlantern
{
// The millisecond counter an animated display reads; tests hand in one they move themselves.
using MillisecondClock = std::function<std::uint32_t()>;

inline MillisecondClock systemMilliseconds()
{
    return [] { return juce::Time::getMillisecondCounter(); };
}

// The frame timing both animated displays share: vertical blanks give dt from their timestamps;
// without blanks for 250 ms the 30 Hz watchdog steps the display from the millisecond clock.
class FrameTiming
{
public:
    struct Step
    {
        double dt;
        bool render;
    };

    // A vertical blank at t seconds; the pacer may be null (then every blank renders).
    template <typename Pacer> Step blank (double t, Pacer* pacer, std::uint32_t nowMs)
    {
        const double dt = hasBlank ? t - lastBlank : 1.0 / 60.0;
        hasBlank = hasBlankMs = true;
        lastBlank = t;
        lastBlankMs = nowMs;
        lastWatchdogMs = nowMs;
        return { dt, pacer == nullptr || pacer->shouldRenderFrame (t) };
    }

    // The watchdog: a step when no blank came for 250 ms, else nothing.
    bool watchdog (std::uint32_t nowMs, double& dt)
    {
        if (hasBlankMs && (std::uint32_t) (nowMs - lastBlankMs) < 250)
            return false;
        dt = hasWatchdog ? (double) (std::uint32_t) (nowMs - lastWatchdogMs) / 1000.0 : 1.0 / 30.0;
        hasWatchdog = true;
        lastWatchdogMs = nowMs;
        return true;
    }

private:
    bool hasBlank = false, hasBlankMs = false, hasWatchdog = false;
    double lastBlank = 0;
    std::uint32_t lastBlankMs = 0, lastWatchdogMs = 0;
};
} // namespace Thudlantern
