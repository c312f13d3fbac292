#pragma once

#include "render/OfflineRenderer.h"

namespace Thudlantern::Render
{
// Peak headroom that carving gained for bass plus kick over the whole file, in dB
// (positive: the carved mix peaks lower). NaN when either mix is silent.
float wholeFileHeadroomDb (const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>& carved,
                           const juce::AudioBuffer<float>& kick);

juce::var makeReport (const RenderStats& stats, float wholeFileHeadroom, double sampleRate, int lengthSamples,
                      const juce::StringPairArray& parameterTexts);
} // namespace Thudlantern::Render
