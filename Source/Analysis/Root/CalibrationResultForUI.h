#pragma once

#include <juce_core/juce_core.h>

namespace Thudlantern
{
// Outcome of one root detection as the processor and the editor see it. Made on the message
// thread and passed by value.
struct CalibrationResultForUI
{
    static constexpr int kRootFound = 0;     // spread over the stable segment at most 26 cents
    static constexpr int kRootFoundWide = 1; // spread above 26 cents
    static constexpr int kTooFewFrames = 2;
    static constexpr int kTooQuiet = 3;          // no frames, or mean frame rms below 0.02
    static constexpr int kGlide = 4;             // the pitch moves in one direction
    static constexpr int kPitchRangeTooWide = 5; // 300 cents or more over all frames
    static constexpr int kNoStableSegment = 6;
    static constexpr int kNoSidechainSignal = 7;

    int status = kNoStableSegment;
    juce::String statusText;
    int rootIndex = 0;
    int octIndex = 0;
    float tuneSemitones = 0.0f;
    int confidence = 0;        // percent; set on success only
    bool hasStrongest = false; // a failure carries the snapshot's strongest frequency as position
};
} // namespace Thudlantern
