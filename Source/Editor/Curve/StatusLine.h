#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace Thudlantern::Curve
{
inline constexpr const char* kNoSidechainText = "NO SIDECHAIN SELECTED";

// What the status line is chosen from; the display fills it from the published records.
struct StatusInputs
{
    int calibratorState = 0; // 0 idle, 1 listening, 2 capturing, 3 captured, 4 analysing
    bool autoStarted = false;
    int secondsLeft = 0;
    bool sidechainUsable = false;
    bool sidechainSilent = false;
    juce::String detectionMessage;
};

// The one message of the strip, in order of priority.
juce::String statusLine (const StatusInputs& in);

struct StatusFit
{
    juce::String text; // one line
    float fontHeight = 0;
    float tracking = 0; // extra kerning factor
};

// Fits the status text into a field: at 18 s it tries less and less tracking, then shrinks in
// equal steps of 1.25 % of that size, 40 at most, so the smallest try is exactly half the size.
// `widthOf` measures a text at a height and tracking.
StatusFit fitStatus (const juce::String& text, float fieldWidth, float s,
                     const std::function<float (const juce::String&, float height, float tracking)>& widthOf);
} // namespace Thudlantern::Curve
