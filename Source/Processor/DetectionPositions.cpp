// The processor's sub and punch positions: where detections put the carve, and how the user's
// own root, octave and tune edits are remembered per mode. Message thread only.
#include "Analysis/Root/NoteMapping.h"
#include "Engine/NoteArithmetic.h"
#include "Analysis/Snapshot/SpectrumSearch.h"
#include "Processor/ParameterIds.h"
#include "Processor/ThudlanternProcessor.h"

#include <cmath>

namespace id = Thudlantern::ParamIds;
using Thudlantern::CalibrationResultForUI;
using Thudlantern::RootPosition;
namespace modes = Thudlantern::DetectionModes;

namespace
{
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
} // namespace

void ThudlanternProcessor::setParameterWithGesture (const char* parameterId, float plainValue)
{
    auto* parameter = parameters.getParameter (parameterId);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

RootPosition ThudlanternProcessor::loadPosition (int mode) const { return Thudlantern::loadPosition (parameters.state, mode); }

void ThudlanternProcessor::storePosition (int mode, const RootPosition& position)
{
    Thudlantern::storePosition (parameters.state, mode, position);
}

void ThudlanternProcessor::applyPosition (const RootPosition& position)
{
    if (! position.hasPosition)
        return;

    applyingPosition.store (true);
    setParameterWithGesture (id::root, (float) position.rootIndex);
    setParameterWithGesture (id::oct, (float) position.octIndex);
    setParameterWithGesture (id::tune, position.tuneSemitones);
    applyingPosition.store (false);

    rootFrequency.exchange (position.frequencyHz());
    hasRoot.exchange (true);
    detectionMessage = position.statusText;
}

void ThudlanternProcessor::clearRoot()
{
    restoringState.store (true);
    applyingPosition.store (true);
    setParameterWithGesture (id::root, 0.0f);
    setParameterWithGesture (id::oct, 1.0f);
    setParameterWithGesture (id::tune, 0.0f);
    applyingPosition.store (false);
    restoringState.store (false);
    hasRoot.exchange (false);
    rootFrequency.exchange (0.0f);
    // The text of a position that is no longer applied would describe a carve that is not there.
    detectionMessage = {};
}

void ThudlanternProcessor::setRootFromFrequency (double hz)
{
    if (! (hz > 0.0) || ! std::isfinite (hz))
        return;

    const auto note = Thudlantern::mapFrequencyToNote (hz);
    applyingPosition.store (true);
    for (const auto& [parameterId, value] : { std::pair { id::root, (float) note.rootIndex }, std::pair { id::oct, (float) note.octIndex },
                                              std::pair { id::tune, note.tuneSemitones } })
    {
        auto* parameter = parameters.getParameter (parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    applyingPosition.store (false);
}

void ThudlanternProcessor::storeCurrentAsPosition()
{
    const int mode = detectionMode.load();
    auto p = loadPosition (mode);
    p.hasPosition = true;
    p.rootIndex = (int) raw.root->load();
    p.octIndex = (int) raw.oct->load();
    p.tuneSemitones = raw.tune->load();
    storePosition (mode, p);
}

void ThudlanternProcessor::handleCalibrationResult (const CalibrationResultForUI& r)
{
    auto storeSubAndApply = [this] (const RootPosition& sub)
    {
        storePosition (modes::sub, sub);
        if (detectionMode.load() == modes::punch)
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
            detectionConfidence.exchange (r.confidence);
            detectionFinished.exchange (true);
            storeSubAndApply (positionFrom (r, r.statusText));
            break;

        case CalibrationResultForUI::kTooFewFrames:
        case CalibrationResultForUI::kTooQuiet:
        case CalibrationResultForUI::kGlide:
        case CalibrationResultForUI::kPitchRangeTooWide:
        case CalibrationResultForUI::kNoStableSegment:
            detectionFinished.exchange (true);
            if (r.hasStrongest)
            {
                storeSubAndApply (positionFrom (r, "SUB STRONGEST AT " + Thudlantern::noteText (r.rootIndex, r.octIndex)));
            }
            else
            {
                // The parameters stay where they were, but no detected position is applied any more.
                hasRoot.exchange (false);
                detectionMessage = {};
            }
            break;

        case CalibrationResultForUI::kNoSidechainSignal: detectionMessage = r.statusText; break;

        default: break;
    }
}

void ThudlanternProcessor::toggleDetectionMode()
{
    const int oldMode = detectionMode.load();
    const int newMode = oldMode == modes::sub ? modes::punch : modes::sub;

    auto p = loadPosition (newMode);
    if (! p.hasPosition && oldMode == modes::sub)
    {
        p = computePunch();
        if (p.hasPosition)
            storePosition (modes::punch, p);
    }

    detectionMode.exchange (newMode);
    parameters.state.setProperty (Thudlantern::StateKeys::activeDetectionMode, newMode, nullptr);

    if (p.hasPosition)
    {
        applyPosition (p);
        return;
    }
    clearRoot();
    if (oldMode == modes::punch)
        startRequestedDetection();
}

RootPosition ThudlanternProcessor::computePunch()
{
    const auto& snapshot = rootCalibrator.getSnapshots().analysisSnapshots.acquire();
    if (! snapshot.valid)
        return {};

    const double b0Hz = Thudlantern::Notes::frequencyOfMidi ((double) Thudlantern::Notes::kLowestRootMidi);
    const double c4Hz = Thudlantern::Notes::frequencyOfMidi ((double) Thudlantern::Notes::kHighestRootMidi);
    double hz = Thudlantern::strongestFrequency (snapshot.bins, 100.0, std::min (c4Hz, 260.0));
    const bool clear = Thudlantern::isClearPeak (snapshot.bins, hz, 3.0, 300.0);

    if (! clear)
    {
        const auto sub = loadPosition (modes::sub);
        if (sub.hasPosition)
            hz = juce::jlimit (b0Hz, c4Hz, 2.0 * (double) sub.frequencyHz());
    }

    auto punch = positionAt (hz, {});
    punch.statusText = clear ? "PUNCH STRONGEST AT " + Thudlantern::noteText (punch.rootIndex, punch.octIndex)
                             : juce::String ("NO CLEAR PUNCH\nSUB +1 OCTAVE");
    return punch;
}

void ThudlanternProcessor::startRequestedDetection() { rootCalibrator.startListening(); }
