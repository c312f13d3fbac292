#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "render/RenderOptions.h"

#include <functional>
#include <vector>

class ThudlanternProcessor;

namespace Thudlantern::Render
{
// A play head for offline runs: a fixed tempo (or none) and a transport that plays or stands.
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    std::optional<double> bpm = 120.0;
    bool playing = true;
    juce::int64 timeInSamples = 0;

    juce::Optional<PositionInfo> getPosition() const override;
};

struct RenderStats
{
    int blocks = 0;
    float duckMin = 1.0f, duckMax = 0.0f;
    double duckSum = 0.0;
    // The plug-in's own 4 s headroom meter: its last valid reading.
    float meterHeadroomDb = std::numeric_limits<float>::quiet_NaN();
    int sidechainChannels = 0;
    bool sidechainIsCopy = false;
    bool sidechainSilent = false;
    float sidechainPeak = 0.0f;
    juce::int64 kickHits = 0;
    std::vector<float> duckPerBlock; // the duck meter after each block, 0 to 1
    std::vector<int> kickHitBlocks;  // the blocks in which a kick hit was counted
};

// Applies a parameter in its own display text. Returns an empty string or one plain line.
juce::String applyParameterText (ThudlanternProcessor& processor, const juce::String& id, const juce::String& text);

// Applies every setting; returns an empty string or the first problem's one plain line. Explicit
// values win whatever their order: a new root resets tune, so roots go first.
juce::String applyParameterTexts (ThudlanternProcessor& processor, const juce::Array<ParameterSetting>& settings);

// Runs the processor block by block over the whole bass, as a host would, with the kick on the
// sidechain (same sample rate, zero-padded or cut to the bass length). The output has the bass's
// length and channels.
juce::AudioBuffer<float> renderOffline (ThudlanternProcessor& processor, const juce::AudioBuffer<float>& bass,
                                        const juce::AudioBuffer<float>& kick, double sampleRate, int blockSize, FixedPlayHead& playHead,
                                        RenderStats& stats, const std::function<void (double)>& progress = {});
} // namespace Thudlantern::Render
