#pragma once

#include "Processor/RootPosition.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace Thudlantern
{
// What the editor shows about root detection: the applied position and the status line (the
// active mode is the saved state's). Written on the message thread by DetectionPositions;
// everything else only reads it.
class DetectionStatus
{
public:
    std::atomic<float> rootFrequency { 0.0f }; // of the applied position; 0 when none
    std::atomic<bool> hasRoot { false };       // a detected or stored position is applied
    std::atomic<int> detectionConfidence { 0 };
    juce::String detectionMessage; // message thread only; empty means none; belongs to the applied position

    // A detection finished since the sidechain last changed, and its result was not set aside by a
    // hand edit since.
    bool isFinished() const noexcept { return detectionFinished.load(); }

private:
    friend class DetectionPositions;
    std::atomic<bool> detectionFinished { false };
};
} // namespace Thudlantern
