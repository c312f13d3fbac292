#pragma once

// The displays' only window onto the processor's detection results. Everything that reads or
// resets them goes through here, so the way they are published can change in one place.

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
    bool finished = false;
    juce::String message;
};

// Message thread.
DetectionStatusView readDetectionStatus (const ThudlanternProcessor& processor);

// Message thread: the result was shown, so it is no longer news.
void markDetectionShown (ThudlanternProcessor& processor);

// Message thread: the sidechain changed under the detection. The message and confidence always
// go; the root, both stored positions and the kick snapshot go only with `eraseResults`, which
// the display asks for only when those results came from a detection it saw, never from a
// restored state.
void resetDetectionStatus (ThudlanternProcessor& processor, bool eraseResults);
} // namespace Thudlantern
