/*
 * Turns detection results into root, oct and tune values and keeps separate sub and punch
 * positions, so that switching modes can bring either back. A calibration result is stored as the
 * sub position first; punch is then worked out from the kick snapshot, with the stored sub as
 * fallback, and the active mode decides which of the two is applied. Applying writes the
 * parameters and then the published status. While code here writes those parameters, the setter
 * value says so, which keeps the writes from being taken for edits by hand.
 */
#include "Analysis/Root/NoteMapping.h"
#include "Engine/NoteArithmetic.h"
#include "Analysis/Snapshot/SpectrumSearch.h"
#include "Processor/DetectionPositions.h"
#include "Processor/ParameterIds.h"
#include "Processor/SavedState.h"
#include "Processor/ScopedValue.h"

#include <cmath>

namespace Thudlantern
{
namespace id = ParamIds;
namespace modes = DetectionModes;

namespace
{
// Sets hasPosition without conditions, so a default RootPosition is how this code says "no
// position".
RootPosition makePosition (int rootIndex, int octIndex, float tuneSemitones, const juce::String& text)
{
    RootPosition p;
    p.hasPosition = true;
    p.rootIndex = rootIndex;
    p.octIndex = octIndex;
    p.tuneSemitones = tuneSemitones;
    p.statusText = text;
    return p;
}

RootPosition positionAt (double hz, const juce::String& text)
{
    const auto note = Thudlantern::mapFrequencyToNote (hz);
    return makePosition (note.rootIndex, note.octIndex, note.tuneSemitones, text);
}

RootPosition positionFrom (const CalibrationResultForUI& r, const juce::String& text)
{
    return makePosition (r.rootIndex, r.octIndex, r.tuneSemitones, text);
}

// The root, octave and tune the parameters hold, as the mode's position; it keeps its text.
void storeCurrent (juce::AudioProcessorValueTreeState& tree, int mode, SavedState::Properties& properties)
{
    auto p = properties.position (mode);
    p.hasPosition = true;
    p.rootIndex = (int) tree.getRawParameterValue (id::root)->load();
    p.octIndex = (int) tree.getRawParameterValue (id::oct)->load();
    p.tuneSemitones = tree.getRawParameterValue (id::tune)->load();
    properties.setPosition (mode, p);
}
} // namespace

DetectionPositions::DetectionPositions (juce::AudioProcessorValueTreeState& t, RootCalibrator& c, SavedState& s)
    : tree (t), calibrator (c), state (s)
{
}

// Takes a plain value, such as a tune in semitones, and normalises it, because
// setValueNotifyingHost expects 0 to 1. The gesture pair brackets the change for the host. The id
// must exist in the tree: the pointer is used unchecked.
void DetectionPositions::setParameterWithGesture (const char* parameterId, float plainValue)
{
    auto* parameter = tree.getParameter (parameterId);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

RootPosition DetectionPositions::loadPosition (int mode) const { return state.position (mode); }

void DetectionPositions::storePosition (int mode, const RootPosition& position)
{
    state.edit ([&] (SavedState::Properties& properties) { properties.setPosition (mode, position); });
}

// A position without hasPosition changes nothing, neither parameters nor status; going back to no
// root at all takes clearRoot.
void DetectionPositions::applyPosition (const RootPosition& position)
{
    if (! position.hasPosition)
        return;

    {
        // Spans all three writes, because each one can reach the parameter listeners. With the
        // value still at user, rootEditedByHand could drop the confidence of the very detection
        // being applied.
        const ScopedValue applying (setter, RootSetter::position);
        setParameterWithGesture (id::root, (float) position.rootIndex);
        setParameterWithGesture (id::oct, (float) position.octIndex);
        setParameterWithGesture (id::tune, position.tuneSemitones);
    }
    published.rootFrequency.store (position.frequencyHz());
    published.hasRoot.store (true);
    published.detectionMessage = position.statusText;
}

// Moves the parameters to fixed values (root 0, oct 1, tune 0) and marks no position as applied.
// The stored positions are left alone.
void DetectionPositions::clearRoot()
{
    {
        const ScopedValue clearing (setter, RootSetter::clearing);
        setParameterWithGesture (id::root, 0.0f);
        setParameterWithGesture (id::oct, 1.0f);
        setParameterWithGesture (id::tune, 0.0f);
    }
    published.hasRoot.store (false);
    published.rootFrequency.store (0.0f);
    // The text of a position that is no longer applied would describe a carve that is not there.
    published.detectionMessage = {};
}

// Changes only the parameters, without gestures; the published status and the stored positions are
// not written here.
void DetectionPositions::setRootFromFrequency (double hz)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values; isfinite then stops infinity before the note mapping.
    if (! (hz > 0.0) || ! std::isfinite (hz))
        return;

    const auto note = mapFrequencyToNote (hz);
    const ScopedValue applying (setter, RootSetter::position);
    for (const auto& [parameterId, value] : { std::pair { id::root, (float) note.rootIndex }, std::pair { id::oct, (float) note.octIndex },
                                              std::pair { id::tune, note.tuneSemitones } })
    {
        auto* parameter = tree.getParameter (parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

void DetectionPositions::storeCurrentAsPosition()
{
    state.edit ([this] (SavedState::Properties& properties) { storeCurrent (tree, state.detectionMode(), properties); });
}

bool DetectionPositions::tryStoreCurrentAsPosition()
{
    return state.tryEdit ([this] (SavedState::Properties& properties) { storeCurrent (tree, state.detectionMode(), properties); });
}

// Results that carry a root, even a merely strongest one, take the same path: store as sub, then
// apply for the active mode. The others leave the stored positions as they are.
void DetectionPositions::handleCalibrationResult (const CalibrationResultForUI& r)
{
    auto storeSubAndApply = [this] (const RootPosition& sub)
    {
        // Must come before computePunch, which reads the stored sub when the kick has no clear
        // peak; otherwise punch would follow the previous detection.
        storePosition (modes::sub, sub);
        if (state.detectionMode() == modes::punch)
        {
            const auto punch = computePunch();
            if (punch.hasPosition)
                storePosition (modes::punch, punch);
            applyPosition (punch);
        }
        else
        {
            applyPosition (sub);
        }
    };

    switch (r.status)
    {
        case CalibrationResultForUI::kRootFound:
        case CalibrationResultForUI::kRootFoundWide:
            published.detectionConfidence.store (r.confidence);
            published.detectionFinished.store (true);
            storeSubAndApply (positionFrom (r, r.statusText));
            break;

        case CalibrationResultForUI::kTooFewFrames:
        case CalibrationResultForUI::kTooQuiet:
        case CalibrationResultForUI::kGlide:
        case CalibrationResultForUI::kPitchRangeTooWide:
        case CalibrationResultForUI::kNoStableSegment:
            published.detectionFinished.store (true);
            // An inconclusive detection still counts as finished. Its strongest note is used with
            // a text that says so, and the confidence is not updated.
            if (r.hasStrongest)
            {
                storeSubAndApply (positionFrom (r, "SUB STRONGEST AT " + noteText (r.rootIndex, r.octIndex)));
            }
            else
            {
                // The parameters stay where they were, but no detected position is applied any more.
                published.hasRoot.store (false);
                published.detectionMessage = {};
            }
            break;

        // Only the text changes: an applied root, its confidence and the finished mark stay.
        case CalibrationResultForUI::kNoSidechainSignal: published.detectionMessage = r.statusText; break;

        default: break;
    }
}

// Prefers the position stored for the new mode. A missing punch can be computed at once from the
// snapshot, whereas a missing sub needs a new detection.
void DetectionPositions::toggleDetectionMode()
{
    const int oldMode = state.detectionMode();
    const int newMode = oldMode == modes::sub ? modes::punch : modes::sub;

    auto p = loadPosition (newMode);
    if (! p.hasPosition && oldMode == modes::sub)
    {
        p = computePunch();
        if (p.hasPosition)
            storePosition (modes::punch, p);
    }

    // Set before the parameters move, so that code asking for the active mode during those changes
    // gets the new one and does not file the new root under the old mode.
    state.edit ([newMode] (SavedState::Properties& properties) { properties.setDetectionMode (newMode); });

    if (p.hasPosition)
    {
        applyPosition (p);
        return;
    }
    clearRoot();
    // Going to sub with nothing stored starts listening; going to punch without a valid snapshot
    // just leaves the root cleared.
    if (oldMode == modes::punch)
        startRequestedDetection();
}

// Returns an empty position when there is no valid snapshot, and otherwise one with hasPosition
// set. It stores nothing itself; callers do that.
RootPosition DetectionPositions::computePunch()
{
    const auto& snapshot = calibrator.getSnapshots().analysisSnapshots.acquire();
    if (! snapshot.valid)
        return {};

    const double b0Hz = Notes::frequencyOfMidi ((double) Notes::kLowestRootMidi);
    const double c4Hz = Notes::frequencyOfMidi ((double) Notes::kHighestRootMidi);
    // The search starts at 100 Hz and ends at 260 Hz or the highest root, whichever is lower, so a
    // peak found there can be expressed as a root.
    double hz = strongestFrequency (snapshot.bins, 100.0, std::min (c4Hz, 260.0));
    const bool clear = isClearPeak (snapshot.bins, hz, 3.0, 300.0);

    if (! clear)
    {
        const auto sub = loadPosition (modes::sub);
        // One octave up is double the frequency: a sub at 55 Hz suggests a punch at 110 Hz. The
        // clamp keeps the result within the lowest and highest root.
        if (sub.hasPosition)
            hz = juce::jlimit (b0Hz, c4Hz, 2.0 * (double) sub.frequencyHz());
    }

    // Built with an empty text first, because the status text needs the note this mapping yields.
    auto punch = positionAt (hz, {});
    punch.statusText =
        clear ? "PUNCH STRONGEST AT " + noteText (punch.rootIndex, punch.octIndex) : juce::String ("NO CLEAR PUNCH\nSUB +1 OCTAVE");
    return punch;
}

// Clearing the finished mark also protects the user's root: a later sidechainChanged then resets
// the status only and erases no positions.
void DetectionPositions::rootEditedByHand() noexcept
{
    if (state.detectionMode() != DetectionModes::sub || calibrator.getState() != RootCalibrator::kIdle || setter.load() != RootSetter::user)
        return;
    published.detectionConfidence.store (0);
    published.detectionFinished.store (false);
}

void DetectionPositions::sidechainChanged()
{
    // Read before the reset below, which would otherwise make the answer false every time.
    const bool eraseResults = published.detectionFinished.load();
    published.detectionMessage = {};
    published.detectionFinished.store (false);
    published.detectionConfidence.store (0);
    if (! eraseResults)
        return;
    // From here on the detection's results are dropped, but root, oct and tune keep their values,
    // so the sound settings do not jump.
    published.hasRoot.store (false);
    published.rootFrequency.store (0.0f);
    calibrator.clearSpectrum();
    state.edit (
        [] (SavedState::Properties& properties)
        {
            properties.setPosition (modes::sub, {});
            properties.setPosition (modes::punch, {});
        });
}

void DetectionPositions::startRequestedDetection() { calibrator.startListening(); }
} // namespace Thudlantern
