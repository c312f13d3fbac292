#pragma once

#include "Analysis/Root/CalibrationResultForUI.h"
#include "Analysis/Root/RootCalibrator.h"
#include "Processor/DetectionStatus.h"
#include "Processor/RootPosition.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace Thudlantern
{
class SavedState;

// Where detections put the carve: the sub and punch positions (kept by the saved state, so they
// travel with the project), the active detection mode, and what the status line says. The user's
// own root, octave and tune edits are remembered as the active mode's position. Message thread
// only, apart from rootEditedByHand and rootSetter.
class DetectionPositions
{
public:
    DetectionPositions (juce::AudioProcessorValueTreeState& tree, RootCalibrator& calibrator, SavedState& state);

    const DetectionStatus& status() const noexcept { return published; }

    void handleCalibrationResult (const CalibrationResultForUI& result);
    void toggleDetectionMode();
    void startRequestedDetection();
    void setRootFromFrequency (double hz);

    RootPosition loadPosition (int mode) const;
    void storePosition (int mode, const RootPosition& position);
    void applyPosition (const RootPosition& position);
    void clearRoot();
    RootPosition computePunch();
    void storeCurrentAsPosition();
    // The same from inside a parameter callback: only when the saved state's locks are free at
    // once (SavedState::tryEdit); says whether it stored.
    bool tryStoreCurrentAsPosition();

    // The sidechain the detection listened to changed: the status line, the confidence and the
    // finished mark start afresh. When a detection finished since the last change (its result is
    // on show, not one a state restored or the user set by hand since), the applied root, both
    // stored positions and the kick snapshot go too.
    void sidechainChanged();

    // Root, octave or tune moved by the user or the host: a sub root they set by hand has no
    // detection confidence any more. Any thread (atomics only); ignored while a detection runs or
    // code sets the root, whose own root changes keep their confidence.
    void rootEditedByHand() noexcept;

    // Who is setting root, oct and tune at the moment, for the root listener: the user (or a
    // host), a position set as a whole (applyPosition, setRootFromFrequency: tune is not reset), or
    // clearRoot (no position at all, so none is stored either). Any thread.
    enum class RootSetter
    {
        user,
        position,
        clearing
    };
    RootSetter rootSetter() const noexcept { return setter.load(); }

private:
    void setParameterWithGesture (const char* parameterId, float plainValue);

    juce::AudioProcessorValueTreeState& tree;
    RootCalibrator& calibrator;
    SavedState& state;
    DetectionStatus published;
    // Written on the message thread for the span of the operation that sets the root; read by the
    // root listener on any thread.
    std::atomic<RootSetter> setter { RootSetter::user };
};
} // namespace Thudlantern
