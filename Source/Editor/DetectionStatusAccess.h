#pragma once

// The displays' only window onto the processor's detection results. Everything that reads them
// goes through here, so the way they are published can change in one place.

#include <juce_core/juce_core.h>

class ThudlanternProcessor;

namespace Thudlantern
{
struct DetectionStatusView
{
    int mode = 0; // 0 sub, 1 punch
    float rootFrequency = 0;
    bool hasRoot = false;
    int confidence = 0;
    juce::String message;
};

// Message thread.
DetectionStatusView readDetectionStatus (const ThudlanternProcessor& processor);
} // namespace Thudlantern
