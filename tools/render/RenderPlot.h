#pragma once

#include "render/OfflineRenderer.h"

#include <juce_graphics/juce_graphics.h>

namespace Thudlantern::Render
{
// What one picture of a render shows: the duck over time with the kick hits, and the bass spectrum
// before and after the carve.
struct PlotInput
{
    const juce::AudioBuffer<float>& before; // the bass as it went in
    const juce::AudioBuffer<float>& after;  // the carved bass
    double sampleRate = 48000.0;
    int blockSize = 512;
    const RenderStats& stats; // the per-block duck and the blocks with a kick hit
    float depthDb = 0.0f;     // the carve depth the duck scales
    float carveHz = 0.0f;     // the carve's centre
};

// The picture's size in logical pixels; the image has these times the scale.
inline constexpr int plotWidth = 1000;
inline constexpr int plotHeight = 700;

juce::Image drawRenderPlot (const PlotInput& input, float scale);
} // namespace Thudlantern::Render
