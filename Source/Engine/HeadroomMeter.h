#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Thudlantern
{
// Measures, over 4 s windows, how much lower the peak of (carved bass + kick)
// is than the peak of (dry bass + kick): the headroom the carve buys in the
// mix. A window counts only if it was armed (kick present, not bypassed,
// transport playing) in every block it spans. Audio thread.
class HeadroomMeter
{
public:
    static constexpr float kSignalFloor = 1.0e-4f;

    void prepare (double sampleRate) noexcept;

    // Once per block. Disarming invalidates the running window at once;
    // arming only takes effect from the next window.
    void setArmed (bool armedThisBlock) noexcept
    {
        armed = armedThisBlock;
        if (! armed)
            enabled = false;
    }

    // Peaks of a run of samples that lies within one window; callers gather
    // them in locals (registers) and hand them over once per run.
    struct Peaks
    {
        float dryPlusKick = 0.0f;
        float wetPlusKick = 0.0f;
        float sidechainMean = 0.0f;
        float dry = 0.0f;

        // NaN never raises a peak, so one bad sample cannot void a window.
        static void raise (float& peak, float x) noexcept
        {
            const float magnitude = std::abs (x);
            peak = magnitude > peak ? magnitude : peak;
        }
    };

    // Samples left before the current window closes (at least 1).
    int64_t samplesToWindowEnd() const noexcept { return windowSamples - windowCount; }

    // `numSamples` must not exceed samplesToWindowEnd(); closes the window when it is full.
    void addRun (const Peaks& run, int64_t numSamples) noexcept
    {
        peaks.dryPlusKick = std::max (peaks.dryPlusKick, run.dryPlusKick);
        peaks.wetPlusKick = std::max (peaks.wetPlusKick, run.wetPlusKick);
        peaks.sidechainMean = std::max (peaks.sidechainMean, run.sidechainMean);
        peaks.dry = std::max (peaks.dry, run.dry);

        windowCount += numSamples;
        if (windowCount >= windowSamples)
            closeWindow();
    }

    float headroomDb() const noexcept { return published; }
    int64_t windowLength() const noexcept { return windowSamples; }

private:
    void closeWindow() noexcept;

    int64_t windowSamples = 176400;
    int64_t windowCount = 0;
    Peaks peaks;
    bool enabled = true;
    bool armed = true;
    float previousDb = 0.0f;
    bool hasPrevious = false;
    float published = std::numeric_limits<float>::quiet_NaN();
};
} // namespace Thudlantern
