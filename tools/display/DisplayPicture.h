#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_core/juce_core.h>

#include <optional>

namespace Thudlantern::Display
{
struct PictureRequest
{
    juce::File bass, kick;
    float scale = 1.0f;               // window width ÷ 871
    float pixelDensity = 1.0f;        // physical pixels per logical pixel (the whole-window picture)
    juce::MemoryBlock startState;     // a saved plug-in state to start from (empty: none)
    juce::StringPairArray settings;   // parameter id → text, as the host would show it
    bool detectRoot = true;           // ask for a root detection when the render starts
    std::optional<int> detectionMode; // DetectionModes, chosen before the render starts; unset: the state's
    bool withoutSidechain = false;    // the host routes no sidechain: the kick file is not used
};

// Renders the files through a real processor offline, driving the curve display and the top row
// one vertical blank per 1/60 s of audio, and returns the two as they stand at the end, on the
// panel. On failure the image is null and `error` holds one plain line.
juce::Image renderDisplayPicture (const PictureRequest& request, juce::String& error);

// The same render with the whole plug-in window open on it: the picture of the window as it stands
// at the end, `scale` × 871 logical pixels wide, drawn at `pixelDensity`.
juce::Image renderEditorPicture (const PictureRequest& request, juce::String& error);
} // namespace Thudlantern::Display
