// The host's saved chunk: the live parameter tree with the A/B slots and the last kick spectrum.
#include "Analysis/Snapshot/KickSnapshotCodec.h"
#include "Processor/LoadedState.h"
#include "Processor/ParameterIds.h"
#include "Processor/StateChunk.h"
#include "Processor/ThudlanternProcessor.h"
#include "Quillforge/HistoryManager.h"

namespace id = Thudlantern::ParamIds;
namespace keys = Thudlantern::StateKeys;

bool ThudlanternProcessor::isStateChunk (const void* data, int sizeInBytes)
{
    return Thudlantern::readStateChunk (data, sizeInBytes) != nullptr;
}

void ThudlanternProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A tune reset still queued after a root change belongs in the saved state.
    if (Quillforge::isMessageThread())
        zoneFollowUp.runIfDue();
    // Copied under the lock, formatted outside it.
    juce::ValueTree live, slotA, slotB;
    bool slotAIsActive = true;
    Thudlantern::KickSpectrumFrame snapshot;
    {
        const juce::ScopedLock copying (stateLocks.contents);
        live = stateInFlight.isValid() ? stateInFlight.createCopy() : parameters.copyState();
        slotAIsActive = slots.isSlotAActive();
        slotA = slots.getSlot (true);
        slotB = slots.getSlot (false);
        snapshot = rootCalibrator.snapshotToSave();
    }

    auto xml = live.createXml();
    if (xml == nullptr)
        return;
    // Saved from another thread, the reset may still be queued; the state must hold what plays.
    if (tuneResetPending())
        if (auto* tune = xml->getChildByAttribute (keys::parameterIdProperty, id::tune))
            tune->setAttribute (keys::parameterValue, 0.0);

    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->hasTagName (keys::presetSlotA) || child->hasTagName (keys::presetSlotB))
            xml->removeChildElement (child, true);
        child = next;
    }
    xml->setAttribute (keys::presetSlotAIsActive, slotAIsActive ? "1" : "0");
    Thudlantern::PresetSlotManager::appendSlotsTo (*xml, slotA, slotB);

    if (snapshot.valid)
        xml->setAttribute (keys::kickSpectrumSnapshot, Thudlantern::encodeKickSnapshot (snapshot));

    copyXmlToBinary (*xml, destData);
}

void ThudlanternProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything that is not our own chunk leaves the current state as it is.
    auto xml = Thudlantern::readStateChunk (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    Thudlantern::tidyLoadedState (state, parameters);
    const bool slotAIsActive = xml->getBoolAttribute (keys::presetSlotAIsActive, true);

    const juce::ScopedLock applying (stateLocks.application);
    {
        const juce::ScopedLock changing (stateLocks.contents);
        stateInFlight = state.createCopy();
        slots.loadSlotsFrom (*xml, slotAIsActive, state);
    }
    {
        const Thudlantern::StateApplications::Guard application (applications);
        parameters.replaceState (state);
    }
    positions.syncFromTree();
    maxMode.syncFromTree();
    {
        const juce::ScopedLock changing (stateLocks.contents);
        history.resetActiveHistory (parameters.copyState());
        history.resetInactiveHistory (slots.getSlot (! slotAIsActive));
        stateInFlight = {};
    }

    if (xml->hasAttribute (keys::kickSpectrumSnapshot))
        if (auto snapshot = Thudlantern::decodeKickSnapshot (xml->getStringAttribute (keys::kickSpectrumSnapshot)))
            rootCalibrator.restoreSpectrum (*snapshot);
}

void ThudlanternProcessor::applyFromMessageThread (const std::function<juce::ValueTree()>& takeTarget)
{
    // A finished gesture is recorded before the locks: the recording runs under the history's own
    // call lock and then takes `contents`, so it must not start with `contents` held.
    history.recordIfDue();
    const juce::ScopedLock applying (stateLocks.application);
    juce::ValueTree target;
    {
        const juce::ScopedLock changing (stateLocks.contents);
        target = takeTarget();
        if (! target.isValid())
            return;
        stateInFlight = Quillforge::keepingLiveValues (target, history.getExcluded());
    }
    {
        const Thudlantern::StateApplications::Guard application (applications);
        Quillforge::replaceStateKeeping (parameters, target, history.getExcluded());
    }
    positions.syncFromTree();
    maxMode.syncFromTree();

    const juce::ScopedLock changing (stateLocks.contents);
    stateInFlight = {};
}

void ThudlanternProcessor::switchSlot()
{
    applyFromMessageThread ([this] { return slots.switchSlot(); });
}

void ThudlanternProcessor::undo()
{
    applyFromMessageThread ([this] { return history.stepBack(); });
}

void ThudlanternProcessor::redo()
{
    applyFromMessageThread ([this] { return history.stepForward(); });
}

void ThudlanternProcessor::copySlotToOther()
{
    history.recordIfDue(); // before the locks, as above
    const juce::ScopedLock applying (stateLocks.application);
    const juce::ScopedLock changing (stateLocks.contents);
    slots.copySlotToOther();
}

bool ThudlanternProcessor::isSlotAActive() const
{
    const juce::ScopedLock reading (stateLocks.contents);
    return slots.isSlotAActive();
}

juce::ValueTree ThudlanternProcessor::getSlot (bool a) const
{
    const juce::ScopedLock reading (stateLocks.contents);
    return slots.getSlot (a);
}
