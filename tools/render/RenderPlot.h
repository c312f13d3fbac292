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

// Writes the image as PNG through a temporary beside the target, so a failed write leaves no cut
// picture. Returns an empty string or one plain line.
juce::String writePlot (const juce::File& file, const juce::Image& image);
} // namespace Thudlantern::Render
