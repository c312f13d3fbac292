#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace Thudlantern::TopRow
{
inline constexpr float kFloorDb = -48.0f;

// The two level bars: published peaks become targets in dB, the shown values follow with their
// own rise and fall times, and both targets drop to the floor 200 ms after the last peak.
struct LevelBars
{
    float kickShown = kFloorDb, bassShown = kFloorDb;
    float kickTarget = kFloorDb, bassTarget = kFloorDb;
    std::uint32_t lastLevelMs = 0;

    // kickPeak and bassPeak are the taken holds (negative: nothing new).
    void update (double dtSeconds, std::uint32_t nowMs, float kickPeak, float bassPeak, bool sidechainUsable);
};

float peakToDb (float linear);
// Bar length in pixels for a level in dB over a bar width.
float barLength (float db, float barWidth);

struct HeadroomInputs
{
    bool bypassed = false;
    int sidechainChannelCount = 0;
    bool sidechainIsCopy = false, sidechainSilent = false, hostIsPlaying = false;
    std::uint32_t lastProcessMs = 0, nowMs = 0;
    float headroomDb = 0;
};
// The measurement when it can be trusted, else nothing.
std::optional<float> headroomValue (const HeadroomInputs& in);
// "+2.4", "-3.5", "0.0", or an en dash when there is nothing.
juce::String formatHeadroom (std::optional<float> value);
} // namespace Thudlantern::TopRow
