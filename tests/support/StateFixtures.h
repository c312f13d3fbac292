#pragma once

// Saved-state helpers shared by the processor, host, tool and fuzz tests.
#include "Analysis/Root/NoteMapping.h"
#include "Processor/ParameterIds.h"
#include "support/ProcessorHarness.h"

namespace Thudlantern::Testing
{
inline juce::MemoryBlock chunkOf (ThudlanternProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

// Loads a chunk as a host does, then lets the follow-ups run.
inline void load (ThudlanternProcessor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    pumpMessages();
}

inline juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}

inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

inline std::unique_ptr<juce::XmlElement> xmlOf (ThudlanternProcessor& p) { return xmlOf (chunkOf (p)); }

// What a state saved before the detection results existed lacks.
inline void removePositions (juce::XmlElement& state)
{
    namespace keys = StateKeys;
    for (auto* prefix : { keys::subPrefix, keys::punchPrefix })
        for (auto* key : { keys::hasPosition, keys::rootIndex, keys::octIndex, keys::tuneSemitones, keys::statusText })
            state.removeAttribute (juce::String (prefix) + key);
    state.removeAttribute (keys::activeDetectionMode);
}

// A snapshot no real kick gives, so a restored one is recognisable bin for bin.
inline KickSpectrumFrame rampSnapshot()
{
    KickSpectrumFrame frame {};
    for (int i = 0; i < kDisplayPoints; ++i)
        frame.bins[i] = (float) i / (float) (kDisplayPoints - 1);
    frame.peak = 0.25f;
    frame.valid = true;
    return frame;
}

inline CalibrationResultForUI foundRoot (int root, int oct, float tune, int confidence)
{
    CalibrationResultForUI r;
    r.status = CalibrationResultForUI::kRootFound;
    r.rootIndex = root;
    r.octIndex = oct;
    r.tuneSemitones = tune;
    r.confidence = confidence;
    r.statusText = juce::String (confidence) + "% SURE KICK ROOT = " + noteText (root, oct);
    return r;
}

// The richest state a session leaves behind: slot A with its own depth, slot B active with a
// detected root, other knob values and a kick snapshot. The values are what `expectRichState` checks.
struct RichState
{
    static constexpr float slotADepth = 10.0f;
    static constexpr float depth = 18.0f, width = 3.0f;
    static constexpr int root = 9, oct = 1;
    static constexpr float tune = 0.12f;

    static void build (ThudlanternProcessor& p)
    {
        setPlain (p, ParamIds::depth, slotADepth);
        p.switchSlot();
        p.getPositions().handleCalibrationResult (foundRoot (root, oct, tune, 90));
        setPlain (p, ParamIds::depth, depth);
        setPlain (p, ParamIds::width, width);
        p.getRootCalibrator().restoreSpectrum (rampSnapshot());
        p.getRootCalibrator().waitForWorker (5000);
    }
};
} // namespace Thudlantern::Testing
