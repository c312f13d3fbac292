#pragma once

#include "Analysis/Root/CalibrationResultForUI.h"
#include "Processor/RootPosition.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

class ThudlanternProcessor;

namespace Thudlantern::Render
{
struct DetectionOutcome
{
    bool delivered = false; // the calibrator reported before the audio (plus a grace period) ran out
    CalibrationResultForUI result;
    juce::String message;     // the status line text the plug-in would show
    RootPosition applied;     // root, octave and tune the processor ended up with
    float frequencyHz = 0.0f; // of the applied position
    RootPosition punch;       // the punch position from the captured kick's spectrum
    std::optional<double> strongestHz;
    juce::MemoryBlock state; // the processor's saved state afterwards: detected root, positions, snapshot
};

// Runs one requested root detection through a real processor and its calibrator, feeding the
// kick block by block on a simulated clock (so a detection takes no wall-clock seconds). The
// processor starts from `startState` when one is given (a chunk that passed the state check).
// `detectionMode` is the mode the user chose before pressing auto-detect (DetectionModes); unset,
// the start state's.
DetectionOutcome detectRoot (const juce::AudioBuffer<float>& kick, double sampleRate, int blockSize,
                             const juce::MemoryBlock* startState = nullptr, std::optional<int> detectionMode = std::nullopt);

// "sub" or "punch", as the tools' --detection option takes them.
std::optional<int> detectionModeFromText (const juce::String& text);
// Puts the processor in that detection mode as the mode button would.
void selectDetectionMode (ThudlanternProcessor& processor, int mode);

juce::var outcomeToJson (const DetectionOutcome& outcome);
} // namespace Thudlantern::Render
